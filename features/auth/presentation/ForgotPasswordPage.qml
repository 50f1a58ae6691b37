import QtQuick
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Auth
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// "/forgot-password": a code to the account's phone or e-mail, then the code with a new
// password signs the account in again. When no code comes, a chat with the support.
Item {
    id: forgotPage
    objectName: "forgotPasswordPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property ForgotPasswordPageState vm: AuthScreens.forgotPasswordPage(forgotPage)

    function send() {
        forgotPage.forceActiveFocus()
        forgotPage.vm.sendCode()
    }
    function save() {
        forgotPage.forceActiveFocus()
        forgotPage.vm.save()
    }
    function back() {
        if (!forgotPage.vm.back() && App.router.canPop())
            App.router.pop()
    }

    Connections {
        target: forgotPage.vm
        function onCheckFields() {
            if (forgotPage.vm.hasTarget) {
                newPasswordField.validate()
                confirmationField.validate()
            } else {
                identifierField.validate()
            }
        }
        function onLaunchFailed() {
            TvMessenger.problem(L10n.whatsappError)
        }
    }

    Keys.onEscapePressed: event => {
        event.accepted = forgotPage.vm.hasTarget
        if (forgotPage.vm.hasTarget)
            forgotPage.vm.back()
    }

    AuthScaffold {
        id: scaffold
        anchors.fill: parent
        title: L10n.forgotTitle
        subtitle: L10n.forgotSubtitle
        maxWidth: 452
        backAction: () => forgotPage.back()

        // The first step: where the code goes.
        ColumnLayout {
            Layout.fillWidth: true
            visible: !forgotPage.vm.hasTarget
            spacing: 16

            TvIdentifierField {
                id: identifierField
                objectName: "identifierField"
                Layout.fillWidth: true
                validator: t => scaffold.message(forgotPage.vm.identifierError(t), 0)
                onEdited: t => forgotPage.vm.identifier = t
                onSubmitted: forgotPage.send()
            }
            RecoveryMessages {
                Layout.fillWidth: true
                text: scaffold.message(forgotPage.vm.errorKey, forgotPage.vm.errorSeconds)
                showHelp: forgotPage.vm.showHelp
                onHelpRequested: forgotPage.vm.contact()
                onMessageShown: item => scaffold.reveal(item)
            }
            TvPrimaryButton {
                objectName: "sendButton"
                Layout.fillWidth: true
                label: L10n.sendCode
                trailingIcon: "sms"
                loading: forgotPage.vm.busy
                pressAction: () => forgotPage.send()
                Keys.onReturnPressed: forgotPage.send()
            }
        }

        // The second step: the code and the new password.
        ColumnLayout {
            Layout.fillWidth: true
            visible: forgotPage.vm.hasTarget
            spacing: 14

            TvText {
                Layout.fillWidth: true
                text: forgotPage.vm.targetIsPhone ? L10n.codeSentByWhatsApp : L10n.codeSentByEmail
                textStyle: TvThemeX.text.bodyLarge
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            TvText {
                objectName: "codeTarget"
                Layout.fillWidth: true
                text: forgotPage.vm.targetValue
                textStyle: TvThemeX.text.titleMedium
                weight: 700
                color: TvThemeX.colors.primary
                horizontalAlignment: Text.AlignHCenter
                LayoutMirroring.enabled: false
            }
            CodeEntry {
                Layout.fillWidth: true
                entry: forgotPage.vm.codeEntry
                visible: forgotPage.vm.hasTarget
                onVisibleChanged: {
                    if (visible)
                        focusField()
                }
            }
            TvPasswordField {
                id: newPasswordField
                objectName: "newPasswordField"
                Layout.fillWidth: true
                label: L10n.newPasswordLabel
                isNew: true
                validator: t => scaffold.message(forgotPage.vm.newPasswordError(t), 0)
                onEdited: t => forgotPage.vm.newPassword = t
            }
            TvPasswordField {
                id: confirmationField
                objectName: "confirmationField"
                Layout.fillWidth: true
                label: L10n.confirmPasswordLabel
                isNew: true
                textInputAction: "done"
                validator: t => scaffold.message(forgotPage.vm.confirmationError(t), 0)
                onEdited: t => forgotPage.vm.confirmation = t
                onSubmitted: forgotPage.save()
            }
            RecoveryMessages {
                Layout.fillWidth: true
                text: scaffold.message(forgotPage.vm.errorKey, forgotPage.vm.errorSeconds)
                showHelp: forgotPage.vm.showHelp
                onHelpRequested: forgotPage.vm.contact()
                onMessageShown: item => scaffold.reveal(item)
            }
            TvPrimaryButton {
                objectName: "saveButton"
                Layout.fillWidth: true
                label: L10n.forgotSave
                trailingIcon: "lock_reset"
                loading: forgotPage.vm.busy
                pressAction: forgotPage.vm.canSave ? () => forgotPage.save() : null
                Keys.onReturnPressed: forgotPage.save()
            }
            AuthLinkButton {
                objectName: "changeTargetButton"
                Layout.alignment: Qt.AlignHCenter
                iconName: "edit"
                text: forgotPage.vm.targetIsPhone ? L10n.changePhone : L10n.changeEmail
                onClicked: forgotPage.vm.back()
            }
        }
    }
}
