import QtQuick
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Auth
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// "/login": an account signs in with a one-time code sent to its phone or e-mail, or with its
// password. The router leaves the page once the session changes.
Item {
    id: loginPage
    objectName: "loginPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property LoginPageState vm: AuthScreens.loginPage(loginPage)

    Binding {
        target: loginPage.vm
        property: "notice"
        value: loginPage.arguments && typeof loginPage.arguments.notice === "string" ? loginPage.arguments.notice : ""
    }

    // The main action, from the button or from Enter in the last field.
    function primary() {
        loginPage.forceActiveFocus()
        loginPage.vm.primary()
    }

    Connections {
        target: loginPage.vm
        function onCheckFields() {
            if (loginPage.vm.byEmail)
                emailField.validate()
            else
                phoneField.validate()
            if (!loginPage.vm.codeMode)
                passwordField.validate()
        }
    }

    AuthScaffold {
        id: scaffold
        anchors.fill: parent
        title: L10n.loginTitle
        subtitle: L10n.loginSubtitle
        maxWidth: 452
        footerText: L10n.noAccount
        footerAction: L10n.createAccount
        onFooterActivated: {
            // The sign-up page takes the sign-in page's place.
            if (App.router.canPop())
                App.router.pop()
            App.router.push("/signup")
        }

        // The form.
        ColumnLayout {
            Layout.fillWidth: true
            visible: loginPage.vm.codeTarget.length === 0
            spacing: 16

            TvBanner {
                objectName: "noticeBanner"
                Layout.fillWidth: true
                visible: loginPage.vm.showsNotice
                tone: TvBannerTone.success
                text: loginPage.vm.notice
            }

            AuthSegments {
                Layout.fillWidth: true
                segments: [{ icon: "phone", label: L10n.loginByPhone }, { icon: "alternate_email", label: L10n.loginByEmail }]
                current: loginPage.vm.byEmail ? 1 : 0
                onSelected: index => loginPage.vm.byEmail = index === 1
            }

            // The identifier, phone or e-mail, cross-faded.
            Item {
                Layout.fillWidth: true
                implicitHeight: loginPage.vm.byEmail ? emailField.implicitHeight : phoneField.implicitHeight

                TvPhoneField {
                    id: phoneField
                    objectName: "phoneField"
                    width: parent.width
                    label: L10n.phoneLabel
                    opacity: loginPage.vm.byEmail ? 0 : 1
                    visible: opacity > 0
                    enabled: !loginPage.vm.byEmail
                    textInputAction: loginPage.vm.codeMode ? "done" : "next"
                    validator: t => scaffold.message(loginPage.vm.phoneError(t), 0)
                    onEdited: t => loginPage.vm.phone = t
                    onSubmitted: {
                        if (loginPage.vm.codeMode)
                            loginPage.primary()
                    }
                    Behavior on opacity {
                        NumberAnimation {
                            duration: TvMotion.reduced ? 0 : 200
                        }
                    }
                }
                TvTextField {
                    id: emailField
                    objectName: "emailField"
                    width: parent.width
                    label: L10n.emailLabel
                    hint: L10n.emailHint
                    icon: "alternate_email"
                    keyboardType: "email"
                    textCapitalization: "none"
                    autofillHints: ["email"]
                    textDirection: "ltr"
                    opacity: loginPage.vm.byEmail ? 1 : 0
                    visible: opacity > 0
                    enabled: loginPage.vm.byEmail
                    textInputAction: loginPage.vm.codeMode ? "done" : "next"
                    validator: t => scaffold.message(loginPage.vm.emailError(t), 0)
                    onEdited: t => loginPage.vm.email = t
                    onSubmitted: {
                        if (loginPage.vm.codeMode)
                            loginPage.primary()
                    }
                    Behavior on opacity {
                        NumberAnimation {
                            duration: TvMotion.reduced ? 0 : 200
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: !loginPage.vm.codeMode
                spacing: 4

                TvPasswordField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    label: L10n.passwordLabel
                    textInputAction: "done"
                    validator: t => scaffold.message(loginPage.vm.passwordError(t), 0)
                    onEdited: t => loginPage.vm.password = t
                    onSubmitted: loginPage.primary()
                }
                AuthLinkButton {
                    objectName: "forgotButton"
                    Layout.alignment: Qt.AlignRight
                    text: L10n.forgotPassword
                    onClicked: App.router.push("/forgot-password")
                }
            }

            TvBanner {
                objectName: "errorBanner"
                Layout.fillWidth: true
                visible: loginPage.vm.hasError
                tone: TvBannerTone.error
                onVisibleChanged: {
                    if (visible)
                        scaffold.reveal(this)
                }
                text: scaffold.message(loginPage.vm.errorKey, loginPage.vm.errorSeconds)
            }

            TvPrimaryButton {
                objectName: "primaryButton"
                Layout.fillWidth: true
                label: loginPage.vm.codeMode ? L10n.sendCode : L10n.loginButton
                trailingIcon: loginPage.vm.codeMode ? "sms" : ""
                loading: loginPage.vm.busy
                pressAction: () => loginPage.primary()
                Keys.onReturnPressed: loginPage.primary()
            }

            AuthLinkButton {
                objectName: "modeButton"
                Layout.alignment: Qt.AlignHCenter
                text: loginPage.vm.codeMode ? L10n.loginWithPassword : L10n.loginWithCode
                onClicked: loginPage.vm.codeMode = !loginPage.vm.codeMode
            }
        }

        // The code.
        ColumnLayout {
            Layout.fillWidth: true
            visible: loginPage.vm.codeTarget.length > 0
            spacing: 12

            TvText {
                Layout.fillWidth: true
                text: loginPage.vm.byEmail ? L10n.codeSentByEmail : L10n.codeSentByWhatsApp
                textStyle: TvThemeX.text.bodyLarge
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            TvText {
                objectName: "codeTarget"
                Layout.fillWidth: true
                text: loginPage.vm.codeTarget
                textStyle: TvThemeX.text.titleMedium
                weight: 700
                color: TvThemeX.colors.primary
                horizontalAlignment: Text.AlignHCenter
                LayoutMirroring.enabled: false
            }
            CodeEntry {
                id: codeEntry
                Layout.fillWidth: true
                Layout.topMargin: 8
                entry: loginPage.vm.codeEntry
                visible: loginPage.vm.codeTarget.length > 0
                onVisibleChanged: {
                    if (visible)
                        focusField()
                }
            }
            TvSpinner {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                visible: loginPage.vm.busy
                strokeWidth: 3
            }
            TvBanner {
                Layout.fillWidth: true
                visible: loginPage.vm.hasError
                tone: TvBannerTone.error
                onVisibleChanged: {
                    if (visible)
                        scaffold.reveal(this)
                }
                text: scaffold.message(loginPage.vm.errorKey, loginPage.vm.errorSeconds)
            }
            AuthLinkButton {
                objectName: "changeTargetButton"
                Layout.alignment: Qt.AlignHCenter
                iconName: "edit"
                text: loginPage.vm.byEmail ? L10n.changeEmail : L10n.changePhone
                onClicked: loginPage.vm.changeTarget()
            }
        }
    }
}
