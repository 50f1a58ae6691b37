import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// An outlined button with an icon.
Button {
    id: root

    property string label
    property string iconName

    implicitHeight: 44
    leftPadding: 12
    rightPadding: 14
    Accessible.name: label
    opacity: enabled ? 1 : 0.5
    background: Rectangle {
        radius: 10
        color: root.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
        border.width: 1
        border.color: TvThemeX.colors.outline
    }
    contentItem: RowLayout {
        spacing: 8
        Item {
            Layout.fillWidth: true
        }
        TvIcon {
            name: root.iconName
            size: 20
            color: TvThemeX.colors.primary
        }
        TvText {
            text: root.label
            textStyle: TvThemeX.text.labelLarge
            weight: 600
            color: TvThemeX.colors.primary
            elide: Text.ElideRight
        }
        Item {
            Layout.fillWidth: true
        }
    }
}
