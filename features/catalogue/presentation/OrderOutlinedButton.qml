import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// An outlined button with an icon before its label, as the order page's contact and reopen
// actions are.
Button {
    id: root

    property string label
    property string iconName

    flat: true
    implicitHeight: 48
    Accessible.name: label
    font.capitalization: Font.MixedCase

    background: Rectangle {
        radius: 24
        color: root.down ? TvThemeX.colors.surfaceContainerHigh : "transparent"
        border.width: 1
        border.color: TvThemeX.controls.outlinedButtonBorder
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
            opacity: root.enabled ? 1 : 0.4
        }
        TvText {
            text: root.label
            textStyle: TvThemeX.text.labelLarge
            weight: 600
            color: TvThemeX.colors.primary
            opacity: root.enabled ? 1 : 0.4
            elide: Text.ElideRight
            Layout.maximumWidth: root.availableWidth - 28
        }
        Item {
            Layout.fillWidth: true
        }
    }
}
