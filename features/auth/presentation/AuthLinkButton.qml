import QtQuick
import QtQuick.Controls
import Talvorin.Theme
import Talvorin.Widgets

// A text button in the primary colour, with an optional icon before the text; Enter and Space
// press it when it has the focus.
AbstractButton {
    id: root

    // A Material icon name, or empty.
    property string iconName
    property color tint: TvThemeX.colors.primary
    property var textStyle: TvThemeX.text.labelLarge

    implicitHeight: 40
    implicitWidth: row.implicitWidth + 24
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 8
        color: root.tint
        opacity: !root.enabled ? 0 : root.down ? 0.14 : root.hovered || root.visualFocus ? 0.08 : 0
        border.width: root.visualFocus ? 1 : 0
        border.color: root.tint
    }

    contentItem: Item {}

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6

        readonly property real iconRoom: root.iconName.length > 0 ? 24 : 0
        opacity: root.enabled ? 1 : 0.45

        TvIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.iconName.length > 0
            name: root.iconName
            size: 18
            color: root.tint
        }
        TvText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - 16 - row.iconRoom)
            text: root.text
            textStyle: root.textStyle
            weight: 600
            color: root.tint
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
