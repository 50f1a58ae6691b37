import QtQuick
import QtQuick.Controls
import Talvorin.Theme
import Talvorin.Widgets

// A flat button of the welcome page: its colour under a fine grain, a white icon and label on
// one line.
AbstractButton {
    id: root

    property string iconName
    property color fill: "#1E6FD9"

    implicitHeight: 54
    implicitWidth: content.implicitWidth + 32
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 14
        color: root.fill
        clip: true
        border.width: root.visualFocus ? 2 : 0
        border.color: "white"

        TvGrain {
            anchors.fill: parent
            density: 28
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "white"
            opacity: root.down ? 0.16 : root.hovered ? 0.07 : 0
            Behavior on opacity {
                NumberAnimation {
                    duration: 120
                }
            }
        }
    }

    contentItem: Item {}

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8

        readonly property real iconRoom: root.iconName.length > 0 ? 28 : 0

        TvIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.iconName.length > 0
            name: root.iconName
            size: 20
            color: "white"
        }
        TvText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - 24 - content.iconRoom)
            text: root.text
            textStyle: TvThemeX.text.titleSmall
            weight: 600
            color: "white"
            // A narrow button first takes a slightly smaller size, then cuts the label.
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: 9
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
