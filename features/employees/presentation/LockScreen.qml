import QtQuick
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// What covers the window while the till is locked: the PIN pad, or for the shop's owner the
// account password. Opaque, its content centred and scrollable.
Rectangle {
    id: root

    readonly property PinGateState gate: App.pinGate as PinGateState

    color: TvThemeX.colors.surface
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    // Keys go to the lock screen, never to the page below.
    function takeFocus() {
        if (root.gate && root.gate.passwordView)
            passwordField.input.forceActiveFocus()
        else
            pad.forceActiveFocus()
    }
    Component.onCompleted: takeFocus()
    Connections {
        target: root.gate
        function onChanged() {
            if (root.visible && !passwordField.input.activeFocus && !pad.activeFocus)
                root.takeFocus()
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, body.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true

        Item {
            id: body
            width: Math.min(400, scroller.width - 48)
            implicitHeight: root.gate && root.gate.passwordView ? passwordView.implicitHeight : pad.implicitHeight
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.contentHeight - implicitHeight) / 2)

            PinPad {
                id: pad
                objectName: "lockPad"
                width: parent.width
                visible: !(root.gate && root.gate.passwordView)
                focus: visible
                pad: root.gate ? root.gate.pad : null
                title: root.gate ? root.gate.storeName : ""
                subtitle: L10n.enterPin
                // Built by the pad's loader, in this file's context.
                // qmllint disable unqualified
                footer: Component {
                    RowLayout {
                        spacing: 8
                        TextActionButton {
                            objectName: "pinForgot"
                            visible: root.gate !== null && root.gate.passwordOffered
                            label: L10n.pinForgot
                            iconName: "lock_reset"
                            onClicked: {
                                root.gate.showPasswordView()
                                passwordField.input.forceActiveFocus()
                            }
                        }
                        TextActionButton {
                            objectName: "lockLogout"
                            label: L10n.logout
                            iconName: "logout"
                            onClicked: root.gate.logout()
                        }
                    }
                }
                // qmllint enable unqualified
            }

            ColumnLayout {
                id: passwordView
                objectName: "passwordView"
                width: parent.width
                visible: root.gate !== null && root.gate.passwordView
                spacing: 0

                TvIconTile {
                    Layout.alignment: Qt.AlignHCenter
                    icon: "lock_reset"
                    size: 56
                }
                TvText {
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    text: root.gate ? root.gate.storeName : ""
                    textStyle: TvThemeX.text.titleLarge
                    weight: 700
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                TvText {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: L10n.pinForgotHint
                    textStyle: TvThemeX.text.bodyMedium
                    color: TvThemeX.tv.muted
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                TvPasswordField {
                    id: passwordField
                    objectName: "lockPassword"
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    label: L10n.passwordLabel
                    textInputAction: "done"
                    input.passwordCharacter: "•"
                    text: root.gate ? root.gate.password : ""
                    onEdited: text => root.gate.password = text
                    onSubmitted: root.gate.submitPassword()
                }
                TvText {
                    objectName: "lockPasswordError"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    visible: text.length > 0
                    text: !root.gate ? ""
                        : root.gate.passwordRetrySeconds > 0 ? L10n.messages.errorTooManyAttempts(root.gate.passwordRetrySeconds)
                        : root.gate.passwordFailed ? L10n.errorUnknown
                        : root.gate.passwordWrong ? L10n.pinForgotWrong : ""
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.danger
                    wrapMode: Text.Wrap
                }
                TvPrimaryButton {
                    objectName: "lockOpen"
                    Layout.fillWidth: true
                    Layout.topMargin: 20
                    label: L10n.orderOpen
                    loading: root.gate !== null && root.gate.passwordBusy
                    pressAction: () => root.gate.submitPassword()
                }
                TextActionButton {
                    objectName: "pinBackToPad"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    label: L10n.pinBackToPad
                    iconName: "dialpad"
                    onClicked: {
                        root.gate.backToPad()
                        pad.forceActiveFocus()
                    }
                }
            }
        }
    }
}
