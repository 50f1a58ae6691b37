import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// A text button with an optional icon before its label; in the danger colour when asked.
Button {
    id: root

    property string label
    property string iconName
    property bool danger: false
    readonly property color tint: danger ? TvThemeX.tv.danger : TvThemeX.colors.primary

    flat: true
    text: label
    Accessible.name: label
    implicitHeight: 48
    leftPadding: 12
    rightPadding: 12

    contentItem: RowLayout {
        spacing: 8
        TvIcon {
            visible: root.iconName.length > 0
            name: root.iconName
            size: 20
            color: root.tint
            opacity: root.enabled ? 1 : 0.4
        }
        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: root.label
            textStyle: TvThemeX.text.labelLarge
            weight: 600
            color: root.tint
            opacity: root.enabled ? 1 : 0.4
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
