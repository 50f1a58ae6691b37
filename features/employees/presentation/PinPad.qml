pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The four-digit keypad over a PinPadState: a lock, the title, four dots, the message line and
// twelve keys, then the footer. Digits typed on the keyboard count too, Backspace takes one
// away. The dots and the keys keep their order in right-to-left languages.
FocusScope {
    id: root

    // A PinPadState.
    property var pad: null
    property string title
    property string subtitle
    property Component footer: null

    readonly property bool keysWork: pad !== null && !pad.busy && pad.secondsLeft < 1

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    activeFocusOnTab: true

    Keys.onPressed: event => {
        if (!root.pad)
            return
        if (event.key >= Qt.Key_0 && event.key <= Qt.Key_9) {
            root.pad.press(String(event.key - Qt.Key_0))
            event.accepted = true
        } else if (event.key === Qt.Key_Backspace || event.key === Qt.Key_Delete) {
            root.pad.press("<")
            event.accepted = true
        }
    }

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, root.width)
        spacing: 0

        TvIconTile {
            Layout.alignment: Qt.AlignHCenter
            icon: "lock"
            size: 56
        }
        TvText {
            Layout.fillWidth: true
            Layout.topMargin: 16
            visible: text.length > 0
            text: root.title
            textStyle: TvThemeX.text.titleLarge
            weight: 700
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        TvText {
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: text.length > 0
            text: root.subtitle
            textStyle: TvThemeX.text.bodyMedium
            color: TvThemeX.tv.muted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Row {
            objectName: "pinDots"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            spacing: 18
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            Repeater {
                model: 4
                Rectangle {
                    required property int index
                    readonly property bool filled: root.pad !== null && index < root.pad.length
                    width: 16
                    height: 16
                    radius: 8
                    color: filled ? TvThemeX.colors.primary : "transparent"
                    border.width: 2
                    border.color: root.pad !== null && root.pad.wrong ? TvThemeX.tv.danger
                                : filled ? TvThemeX.colors.primary : TvThemeX.colors.outline
                }
            }
        }

        // One line, always there, so that the keys never move.
        TvText {
            objectName: "pinMessage"
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.preferredHeight: 20
            text: root.pad === null ? ""
                : root.pad.secondsLeft > 0 ? L10n.messages.pinBlocked(root.pad.secondsLeft)
                : root.pad.wrong ? L10n.pinWrong : ""
            textStyle: TvThemeX.text.bodyMedium
            color: TvThemeX.tv.danger
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
        }

        Grid {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            columns: 3
            spacing: 12
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            Repeater {
                model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "<"]
                AbstractButton {
                    id: key
                    required property string modelData
                    objectName: "pinKey" + (modelData === "<" ? "Back" : modelData)
                    width: 84
                    height: 64
                    // The empty place keeps its room: a grid skips hidden items.
                    opacity: modelData.length > 0 ? 1 : 0
                    enabled: root.keysWork && modelData.length > 0
                    focusPolicy: Qt.NoFocus
                    Accessible.name: modelData === "<" ? L10n.delete_ : modelData
                    Accessible.ignored: modelData.length === 0
                    onClicked: root.pad.press(modelData)

                    background: Rectangle {
                        radius: 16
                        color: key.modelData === "<" ? "transparent" : TvThemeX.colors.surfaceContainerHigh
                        opacity: key.enabled ? 1 : 0.5
                        Rectangle {
                            anchors.fill: parent
                            radius: 16
                            color: TvThemeX.colors.onSurface
                            opacity: key.pressed ? 0.12 : key.hovered ? 0.05 : 0
                        }
                    }
                    contentItem: Item {
                        TvText {
                            anchors.centerIn: parent
                            visible: key.modelData !== "<"
                            text: key.modelData
                            textStyle: TvThemeX.text.headlineSmall
                            weight: 600
                            opacity: key.enabled ? 1 : 0.5
                        }
                        TvIcon {
                            anchors.centerIn: parent
                            visible: key.modelData === "<"
                            name: "backspace"
                            size: 26
                            color: TvThemeX.colors.onSurfaceVariant
                            opacity: key.enabled ? 1 : 0.5
                        }
                    }
                }
            }
        }

        Loader {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            visible: root.footer !== null
            sourceComponent: root.footer
        }
    }
}
