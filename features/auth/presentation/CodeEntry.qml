pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Auth
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// Six boxes over one hidden field, so that typing, pasting and code autofill all land in it,
// and under them the resend button with its countdown. The boxes read left to right in every
// language. The page gives the field the focus when it shows the entry (focusField).
ColumnLayout {
    id: root

    property CodeEntryState entry: null
    readonly property alias field: field

    spacing: 8

    function focusField() {
        field.forceActiveFocus()
    }

    Connections {
        target: root.entry
        function onFocusRequested() {
            field.forceActiveFocus()
        }
        function onTextChanged() {
            if (root.entry && field.text !== root.entry.text)
                field.text = root.entry.text
        }
    }

    Item {
        id: boxes
        Layout.fillWidth: true
        implicitHeight: 56
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        readonly property real boxWidth: Math.min(52, (width - 5 * 8) / 6)
        readonly property int next: root.entry ? root.entry.text.length : 0

        TextField {
            id: field
            objectName: "codeField"
            anchors.fill: parent
            opacity: 0
            focus: true
            enabled: root.entry ? root.entry.enabled : false
            inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
            maximumLength: 64
            selectByMouse: true
            background: null
            color: "transparent"
            Accessible.name: L10n.codeResend
            onTextEdited: {
                if (!root.entry)
                    return
                const kept = root.entry.type(text)
                if (kept !== text)
                    text = kept
            }
        }

        Row {
            anchors.centerIn: parent
            spacing: 8

            Repeater {
                model: 6
                Rectangle {
                    id: box
                    required property int index
                    readonly property bool marked: box.index === boxes.next && boxes.next < 6

                    width: boxes.boxWidth
                    height: 56
                    radius: 10
                    color: TvThemeX.controls.inputFill
                    border.width: box.marked ? 2 : 1
                    border.color: box.marked && field.activeFocus ? TvThemeX.colors.primary
                                : box.marked ? TvThemeX.tv.muted : TvThemeX.controls.inputBorder
                    opacity: field.enabled ? 1 : 0.6
                    Behavior on border.color {
                        ColorAnimation {
                            duration: TvMotion.reduced ? 0 : 150
                        }
                    }

                    TvText {
                        anchors.centerIn: parent
                        text: root.entry ? root.entry.text.charAt(box.index) : ""
                        textStyle: TvThemeX.text.headlineMedium
                        weight: 700
                    }
                }
            }
        }

        TapHandler {
            onTapped: field.forceActiveFocus()
        }
    }

    AuthLinkButton {
        objectName: "resendButton"
        Layout.alignment: Qt.AlignHCenter
        enabled: root.entry ? root.entry.canResend : false
        text: !root.entry || root.entry.secondsLeft > 0 ? L10n.messages.codeResendIn(root.entry ? root.entry.secondsLeft : 60)
                                                      : L10n.codeResend
        onClicked: root.entry.resend()
    }
}
