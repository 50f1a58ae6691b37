import QtQuick
import QtQuick.Controls
import Talvorin.Theme

// One choice among a few, without a check mark: the chosen one filled.
AbstractButton {
    id: root

    property string label
    property bool selected: false

    implicitWidth: Math.max(56, implicitContentWidth + 32)
    implicitHeight: 40
    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checked: selected
    focusPolicy: Qt.StrongFocus

    background: Rectangle {
        radius: 8
        color: root.selected ? TvThemeX.colors.primaryContainer : TvThemeX.controls.chipBackground
        border.width: root.visualFocus ? 2 : 1
        border.color: root.selected || root.visualFocus ? TvThemeX.colors.primary : TvThemeX.colors.outlineVariant
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: TvThemeX.colors.onSurface
            opacity: root.pressed ? 0.10 : root.hovered ? 0.04 : 0
        }
    }
    contentItem: TvText {
        text: root.label
        textStyle: TvThemeX.text.labelLarge
        weight: root.selected ? 600 : 500
        color: root.selected ? TvThemeX.colors.onPrimaryContainer : TvThemeX.colors.onSurface
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
