pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Talvorin.Auth
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The full-window view while a shop is created: a bouncing shop emblem, the title and three
// steps that appear and are ticked off one after the other over 2.4 s. Nothing closes it; it
// takes the keyboard and every press while it is shown.
Rectangle {
    id: root

    property bool shown: false
    // 0 to 1 over the 2.4 s of the steps.
    property real steps: 0
    property real bounce

    color: TvThemeX.colors.surface
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity {
        NumberAnimation {
            duration: TvMotion.reduced ? 0 : 200
        }
    }

    onShownChanged: {
        if (shown) {
            steps = 0
            stepsAnimation.restart()
            forceActiveFocus()
        }
    }

    NumberAnimation {
        id: stepsAnimation
        target: root
        property: "steps"
        from: 0
        to: 1
        duration: 2400
    }

    SequentialAnimation on bounce {
        running: root.visible
        loops: Animation.Infinite
        NumberAnimation {
            from: 0
            to: 1
            duration: 900
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            from: 1
            to: 0
            duration: 900
            easing.type: Easing.InOutQuad
        }
    }

    // Presses and keys stop here.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
    }
    Keys.onPressed: event => event.accepted = true

    component Step: RowLayout {
        id: stepRow
        property string text
        property int index

        readonly property real progress: AuthScreens.creatingStepProgress(root.steps, stepRow.index)
        readonly property bool done: AuthScreens.creatingStepDone(root.steps, stepRow.index)

        spacing: 12
        opacity: stepRow.progress
        transform: Translate {
            y: (1 - stepRow.progress) * 12
        }

        Item {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            TvSpinner {
                anchors.fill: parent
                strokeWidth: 2.4
                scale: stepRow.done ? 0 : 1
                visible: scale > 0
                Behavior on scale {
                    NumberAnimation {
                        duration: 250
                    }
                }
            }
            TvIcon {
                anchors.centerIn: parent
                name: "check_circle"
                size: 24
                color: TvThemeX.tv.success
                scale: stepRow.done ? 1 : 0
                visible: scale > 0
                Behavior on scale {
                    NumberAnimation {
                        duration: 250
                    }
                }
            }
        }
        TvText {
            Layout.fillWidth: true
            text: stepRow.text
            textStyle: TvThemeX.text.bodyLarge
            wrapMode: Text.Wrap
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 0

        Rectangle {
            id: emblem
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 96
            Layout.preferredHeight: 96
            radius: 48
            color: TvThemeX.colors.primaryContainer
            scale: 1 + 0.04 * root.bounce
            transform: Translate {
                y: -10 * root.bounce
            }
            Text {
                anchors.centerIn: parent
                text: "\u{1F3EA}"
                font.pixelSize: 44
                textFormat: Text.PlainText
            }
        }
        TvText {
            Layout.fillWidth: true
            Layout.topMargin: 28
            text: L10n.creatingShop
            textStyle: TvThemeX.text.headlineSmall
            weight: 700
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 28
            spacing: 16
            Step {
                Layout.fillWidth: true
                index: 0
                text: L10n.creatingStep1
            }
            Step {
                Layout.fillWidth: true
                index: 1
                text: L10n.creatingStep2
            }
            Step {
                Layout.fillWidth: true
                index: 2
                text: L10n.creatingStep3
            }
        }
    }
}
