import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// A choice chip that shows a check mark while chosen (filter chips of the options, the
// automatic colour).
AbstractButton {
    id: root

    property string label
    property bool selected: false
    property string iconName

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 40
    leftPadding: 12
    rightPadding: 14
    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checked: selected
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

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
    contentItem: RowLayout {
        spacing: 6
        TvIcon {
            visible: root.selected || root.iconName.length > 0
            name: root.selected ? "check" : root.iconName
            size: 18
            color: root.selected ? TvThemeX.colors.onPrimaryContainer : TvThemeX.colors.primary
        }
        TvText {
            text: root.label
            textStyle: TvThemeX.text.labelLarge
            weight: root.selected ? 600 : 500
            color: root.selected ? TvThemeX.colors.onPrimaryContainer : TvThemeX.colors.onSurface
        }
    }
}
