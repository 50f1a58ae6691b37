pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// The bottom snack bar of a screen, used for notices when no TvNoticeOverlay is on screen:
// floating, radius 10, white text on the theme's snack bar colour.
Item {
    id: root

    anchors.fill: parent
    z: 1000

    Component.onCompleted: TvMessenger.snackBarHost = root
    Component.onDestruction: {
        if (TvMessenger.snackBarHost === root)
            TvMessenger.snackBarHost = null
    }

    Repeater {
        model: TvMessenger.snackBar ? [TvMessenger.snackBar] : []

        Rectangle {
            id: bar
            required property TvNotice modelData

            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            width: Math.min(560, root.width - 32)
            height: row.implicitHeight + 24
            radius: 10
            color: TvThemeX.controls.snackBarBackground
            Accessible.role: Accessible.AlertMessage
            Accessible.name: modelData.text

            Component.onCompleted: modelData.viewShown()
            Component.onDestruction: modelData.viewGone()

            Connections {
                target: bar.modelData
                function onClosingChanged() {
                    bar.modelData.closeAnimationFinished()
                }
            }

            RowLayout {
                id: row
                x: 16
                y: 12
                width: parent.width - 32
                TvText {
                    objectName: "snackBarText"
                    Layout.fillWidth: true
                    text: bar.modelData.text
                    textStyle: TvThemeX.text.bodyMedium
                    color: "white"
                    wrapMode: Text.Wrap
                }
                Button {
                    visible: bar.modelData.hasAction
                    flat: true
                    text: bar.modelData.actionLabel
                    Material.foreground: TvThemeX.colors.inversePrimary
                    onClicked: bar.modelData.runAction()
                }
            }
        }
    }
}
