import QtQuick
import QtQuick.Controls
import Talvorin.Theme
import Talvorin.Widgets

// One of the ten tile colours: a 34 circle of the colour at 16 % ringed with it (3 wide and
// checked while chosen); the tap area is a circle of radius 22.
AbstractButton {
    id: root

    property color tone
    property bool selected: false

    implicitWidth: 44
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: String(tone)
    Accessible.checkable: true
    Accessible.checked: selected
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    containmentMask: QtObject {
        function contains(point: point): bool {
            const dx = point.x - root.width / 2
            const dy = point.y - root.height / 2
            return dx * dx + dy * dy <= 22 * 22
        }
    }

    background: Item {}
    contentItem: Item {
        Rectangle {
            anchors.centerIn: parent
            width: 34
            height: 34
            radius: 17
            color: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.16)
            border.color: root.tone
            border.width: root.selected ? 3 : 1.5
            Behavior on border.width {
                NumberAnimation {
                    duration: TvMotion.reduced ? 0 : 150
                }
            }
            TvIcon {
                anchors.centerIn: parent
                visible: root.selected
                name: "check"
                size: 18
                color: root.tone
            }
        }
        Rectangle {
            anchors.centerIn: parent
            visible: root.visualFocus
            width: 42
            height: 42
            radius: 21
            color: "transparent"
            border.width: 2
            border.color: TvThemeX.colors.primary
        }
    }
}
