import QtQuick
import QtQuick.Controls
import Talvorin.Theme
import Talvorin.Widgets

// A choice chip: an emoji and a label; the selected chip is filled and bordered.
AbstractButton {
    id: root

    property string emoji
    property bool selected: false

    implicitHeight: 40
    implicitWidth: row.implicitWidth + 24
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checked: selected
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 20
        color: root.selected ? TvThemeX.colors.primaryContainer : root.hovered ? TvThemeX.colors.surfaceContainerHigh : TvThemeX.controls.chipBackground
        border.width: root.visualFocus ? 2 : 1
        border.color: root.selected || root.visualFocus ? TvThemeX.colors.primary : TvThemeX.tv.line
        Behavior on color {
            ColorAnimation {
                duration: TvMotion.reduced ? 0 : 200
            }
        }
        Behavior on border.color {
            ColorAnimation {
                duration: TvMotion.reduced ? 0 : 200
            }
        }
    }
    contentItem: Item {}

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.emoji
            font.pixelSize: 16
            textFormat: Text.PlainText
        }
        TvText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textStyle: TvThemeX.text.labelLarge
            weight: root.selected ? 600 : 500
            color: root.selected ? TvThemeX.colors.onPrimaryContainer : TvThemeX.colors.onSurface
        }
    }
}
