import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Auth
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// "/signup": the shop and its owner are made here. The form step, then the code sent to the
// contact (or, when no code can be sent, a password on the form), then the creation view while
// the shop is made; the router leaves the page once the owner is signed in.
Item {
    id: signupPage
    objectName: "signupPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property SignupPageState vm: AuthScreens.signupPage(signupPage)
    readonly property bool formStep: vm.step === 0

    function primary() {
        signupPage.forceActiveFocus()
        signupPage.vm.primary()
    }

    function back() {
        if (!signupPage.vm.back() && App.router.canPop())
            App.router.pop()
    }

    function pickCountry() {
        TvPopups.showTvPopup(signupPage, countrySheet).then(code => {
            if (typeof code === "string" && code.length > 0)
                signupPage.vm.setCountry(code, true)
        })
    }

    Connections {
        target: signupPage.vm
        function onCheckFields() {
            shopField.validate()
            nameField.validate()
            if (signupPage.vm.byEmail)
                emailField.validate()
            else
                phoneField.validate()
            if (signupPage.vm.passwordRoad) {
                passwordField.validate()
                confirmationField.validate()
            }
            if (signupPage.vm.inviteShown)
                inviteField.validate()
        }
    }

    // Escape goes back from the code step.
    Keys.onEscapePressed: event => {
        event.accepted = !signupPage.formStep
        if (!signupPage.formStep)
            signupPage.vm.back()
    }

    TvPrimaryButton {
        id: mainButton
        objectName: "primaryButton"
        visible: signupPage.formStep
        label: signupPage.vm.passwordRoad ? L10n.createAccountButton : L10n.sendCode
        trailingIcon: signupPage.vm.passwordRoad ? "" : "sms"
        loading: signupPage.vm.busy
        pressAction: () => signupPage.primary()
        Keys.onReturnPressed: signupPage.primary()
    }

    // The components below are made by the kit's views, in this file's context.
    // qmllint disable unqualified
    Component {
        id: countrySheet
        ColumnLayout {
            spacing: 0
            TvText {
                Layout.fillWidth: true
                Layout.margins: 16
                text: L10n.countryLabel
                textStyle: TvThemeX.text.titleLarge
                weight: 700
            }
            Repeater {
                model: signupPage.vm.countries
                ItemDelegate {
                    id: countryRow
                    required property var modelData
                    Layout.fillWidth: true
                    highlighted: modelData.code === signupPage.vm.country
                    text: modelData.flag + "  " + L10n.messages.text(modelData.nameKey)
                    font: TvThemeX.text.bodyLarge.font
                    onClicked: TvPopups.closePopup(countryRow, modelData.code)
                }
            }
        }
    }

    // qmllint enable unqualified

    AuthScaffold {
        id: scaffold
        anchors.fill: parent
        title: L10n.signupTitle
        subtitle: L10n.signupSubtitle
        backAction: () => signupPage.back()
        footerText: L10n.haveAccount
        footerAction: L10n.loginButton
        maxWidth: signupPage.formStep ? 520 : 452
        hasSide: true
        dense: true
        bottomButton: signupPage.formStep ? mainButton : null
        onFooterActivated: {
            if (App.router.canPop())
                App.router.pop()
            App.router.push("/login")
        }

        // The two steps, one sliding in as the other fades out.
        Item {
            Layout.fillWidth: true
            implicitHeight: signupPage.formStep ? formColumn.implicitHeight : codeColumn.implicitHeight

            ColumnLayout {
                id: formColumn
                width: parent.width
                spacing: 14
                enabled: signupPage.formStep
                opacity: signupPage.formStep ? 1 : 0
                visible: opacity > 0
                Behavior on opacity {
                    NumberAnimation {
                        duration: TvMotion.reduced ? 0 : 260
                        easing.type: signupPage.formStep ? Easing.OutCubic : Easing.InCubic
                    }
                }
                transform: Translate {
                    x: (1 - formColumn.opacity) * formColumn.width * 0.04 * (L10n.rightToLeft ? -1 : 1)
                }

                TvTextField {
                    id: shopField
                    objectName: "shopNameField"
                    Layout.fillWidth: true
                    label: L10n.storeNameLabel
                    hint: L10n.storeNameHint
                    icon: "storefront"
                    textCapitalization: "words"
                    validator: t => scaffold.message(signupPage.vm.shopNameError(t), 0)
                    onEdited: t => signupPage.vm.shopName = t
                }

                TvText {
                    Layout.fillWidth: true
                    text: L10n.businessTypeLabel
                    textStyle: TvThemeX.text.labelLarge
                }
                // qmllint disable unqualified
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: signupPage.vm.businessTypes
                        AuthChip {
                            id: chip
                            required property var modelData
                            required property int index
                            emoji: chip.modelData.emoji
                            text: L10n.messages.text(chip.modelData.key)
                            selected: chip.index === signupPage.vm.businessType
                            onClicked: signupPage.vm.businessType = chip.index
                        }
                    }
                }
                // qmllint enable unqualified

                TvTextField {
                    id: nameField
                    objectName: "fullNameField"
                    Layout.fillWidth: true
                    label: L10n.fullNameLabel
                    hint: L10n.fullNameHint
                    icon: "person"
                    textCapitalization: "words"
                    autofillHints: ["name"]
                    validator: t => scaffold.message(signupPage.vm.fullNameError(t), 0)
                    onEdited: t => signupPage.vm.fullName = t
                }

                // The contact: phone or e-mail, cross-faded.
                Item {
                    Layout.fillWidth: true
                    implicitHeight: signupPage.vm.byEmail ? emailField.implicitHeight : phoneField.implicitHeight

                    TvPhoneField {
                        id: phoneField
                        objectName: "phoneField"
                        width: parent.width
                        label: L10n.phoneLabel
                        opacity: signupPage.vm.byEmail ? 0 : 1
                        visible: opacity > 0
                        enabled: !signupPage.vm.byEmail
                        textInputAction: signupPage.vm.passwordRoad || signupPage.vm.inviteShown ? "next" : "done"
                        validator: t => scaffold.message(signupPage.vm.phoneError(t), 0)
                        onEdited: t => signupPage.vm.phone = t
                        onCountryChanged: code => signupPage.vm.setCountry(code, true)
                        onSubmitted: {
                            if (textInputAction === "done")
                                signupPage.primary()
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
                        opacity: signupPage.vm.byEmail ? 1 : 0
                        visible: opacity > 0
                        enabled: signupPage.vm.byEmail
                        textInputAction: signupPage.vm.passwordRoad || signupPage.vm.inviteShown ? "next" : "done"
                        validator: t => scaffold.message(signupPage.vm.emailError(t), 0)
                        onEdited: t => signupPage.vm.email = t
                        onSubmitted: {
                            if (textInputAction === "done")
                                signupPage.primary()
                        }
                        Behavior on opacity {
                            NumberAnimation {
                                duration: TvMotion.reduced ? 0 : 200
                            }
                        }
                    }
                }

                Flow {
                    Layout.fillWidth: true
                    spacing: 4

                    AuthLinkButton {
                        objectName: "contactModeButton"
                        iconName: signupPage.vm.byEmail ? "phone" : "alternate_email"
                        text: signupPage.vm.byEmail ? L10n.useMyPhone : L10n.noPhoneUseEmail
                        textStyle: TvThemeX.text.labelMedium
                        onClicked: signupPage.vm.byEmail = !signupPage.vm.byEmail
                    }
                    AuthLinkButton {
                        objectName: "countryButton"
                        visible: signupPage.vm.byEmail
                        iconName: "public"
                        text: signupPage.vm.countryFlag + " " + L10n.messages.text(signupPage.vm.countryNameKey)
                        textStyle: TvThemeX.text.labelMedium
                        onClicked: signupPage.pickCountry()
                    }
                    AuthLinkButton {
                        objectName: "inviteButton"
                        visible: !signupPage.vm.inviteShown
                        iconName: "redeem"
                        text: L10n.inviteHave
                        textStyle: TvThemeX.text.labelMedium
                        onClicked: {
                            signupPage.vm.showInvite()
                            inviteField.input.forceActiveFocus()
                        }
                    }
                }

                TvPasswordField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    visible: signupPage.vm.passwordRoad
                    label: L10n.passwordLabel
                    isNew: true
                    validator: t => scaffold.message(signupPage.vm.passwordError(t), 0)
                    onEdited: t => signupPage.vm.password = t
                    // qmllint disable unqualified
                    meter: Component {
                        PasswordStrengthMeter {
                            password: passwordField.text
                        }
                    }
                    // qmllint enable unqualified
                }
                TvPasswordField {
                    id: confirmationField
                    objectName: "confirmationField"
                    Layout.fillWidth: true
                    visible: signupPage.vm.passwordRoad
                    label: L10n.confirmPasswordLabel
                    isNew: true
                    textInputAction: signupPage.vm.inviteShown ? "next" : "done"
                    validator: t => scaffold.message(signupPage.vm.confirmationError(t), 0)
                    onEdited: t => signupPage.vm.confirmation = t
                    onSubmitted: {
                        if (textInputAction === "done")
                            signupPage.primary()
                    }
                }

                TvTextField {
                    id: inviteField
                    objectName: "inviteField"
                    Layout.fillWidth: true
                    visible: signupPage.vm.inviteShown
                    label: L10n.inviteLabel
                    hint: L10n.inviteHint
                    icon: "redeem"
                    textCapitalization: "characters"
                    textDirection: "ltr"
                    textInputAction: "done"
                    text: signupPage.vm.invite
                    validator: () => scaffold.message(signupPage.vm.inviteError(), 0)
                    onEdited: t => signupPage.vm.invite = t
                    onSubmitted: signupPage.primary()
                    suffix: signupPage.vm.inviteChecking ? inviteSpinner : null
                    below: inviteLine
                }

                // The terms, tappable as a whole.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    CheckBox {
                        id: termsBox
                        objectName: "termsBox"
                        checked: signupPage.vm.termsAccepted
                        onToggled: signupPage.vm.termsAccepted = checked
                        // The error look: the empty box drawn in the danger colour.
                        Material.accent: signupPage.vm.termsError ? TvThemeX.tv.danger : TvThemeX.colors.primary
                        Material.foreground: signupPage.vm.termsError ? TvThemeX.tv.danger : TvThemeX.colors.onSurface
                        Accessible.name: L10n.acceptTerms
                    }
                    TvText {
                        Layout.fillWidth: true
                        text: L10n.acceptTerms
                        textStyle: TvThemeX.text.bodySmall
                        color: signupPage.vm.termsError ? TvThemeX.tv.danger : TvThemeX.colors.onSurface
                        wrapMode: Text.Wrap
                        TapHandler {
                            onTapped: signupPage.vm.termsAccepted = !signupPage.vm.termsAccepted
                        }
                    }
                    ToolButton {
                        id: termsLink
                        objectName: "termsLink"
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        padding: 0
                        ToolTip.visible: hovered
                        ToolTip.text: L10n.policyTermsTitle
                        ToolTip.delay: 400
                        Accessible.name: L10n.policyTermsTitle
                        onClicked: signupPage.vm.openTerms()
                        contentItem: TvIcon {
                            name: "open_in_new"
                            size: 20
                            color: TvThemeX.colors.primary
                        }
                    }
                }
                TvText {
                    Layout.fillWidth: true
                    visible: signupPage.vm.termsError
                    text: L10n.errorTerms
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.danger
                    wrapMode: Text.Wrap
                }

                TvBanner {
                    objectName: "errorBanner"
                    Layout.fillWidth: true
                    visible: signupPage.vm.hasError && signupPage.formStep
                    tone: TvBannerTone.error
                    onVisibleChanged: {
                        if (visible)
                            scaffold.reveal(this)
                    }
                    text: scaffold.message(signupPage.vm.errorKey, signupPage.vm.errorSeconds)
                }
            }

            ColumnLayout {
                id: codeColumn
                width: parent.width
                spacing: 12
                enabled: !signupPage.formStep
                opacity: signupPage.formStep ? 0 : 1
                visible: opacity > 0
                Behavior on opacity {
                    NumberAnimation {
                        duration: TvMotion.reduced ? 0 : 260
                        easing.type: signupPage.formStep ? Easing.InCubic : Easing.OutCubic
                    }
                }
                transform: Translate {
                    x: (1 - codeColumn.opacity) * codeColumn.width * 0.04 * (L10n.rightToLeft ? 1 : -1)
                }

                TvText {
                    Layout.fillWidth: true
                    text: signupPage.vm.byEmail ? L10n.codeSentByEmail : L10n.codeSentByWhatsApp
                    textStyle: TvThemeX.text.bodyLarge
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                TvText {
                    objectName: "codeTarget"
                    Layout.fillWidth: true
                    text: signupPage.vm.codeTarget
                    textStyle: TvThemeX.text.titleMedium
                    weight: 700
                    color: TvThemeX.colors.primary
                    horizontalAlignment: Text.AlignHCenter
                    LayoutMirroring.enabled: false
                }
                TvBanner {
                    Layout.fillWidth: true
                    visible: signupPage.vm.codeAccountExists
                    tone: TvBannerTone.info
                    text: L10n.codeExistingAccount
                }
                CodeEntry {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    entry: signupPage.vm.codeEntry
                    visible: !signupPage.formStep
                    onVisibleChanged: {
                        if (visible)
                            focusField()
                    }
                }
                TvSpinner {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    visible: signupPage.vm.busy && !signupPage.vm.creating
                    strokeWidth: 3
                }
                TvBanner {
                    Layout.fillWidth: true
                    visible: signupPage.vm.hasError && !signupPage.formStep
                    tone: TvBannerTone.error
                    onVisibleChanged: {
                        if (visible)
                            scaffold.reveal(this)
                    }
                    text: scaffold.message(signupPage.vm.errorKey, signupPage.vm.errorSeconds)
                }
                AuthLinkButton {
                    objectName: "changeTargetButton"
                    Layout.alignment: Qt.AlignHCenter
                    enabled: !signupPage.vm.busy
                    iconName: "edit"
                    text: signupPage.vm.byEmail ? L10n.changeEmail : L10n.changePhone
                    onClicked: signupPage.vm.back()
                }
            }
        }
    }

    // qmllint disable unqualified
    Component {
        id: inviteSpinner
        TvSpinner {
            implicitWidth: 20
            implicitHeight: 20
            strokeWidth: 2.4
        }
    }

    Component {
        id: inviteLine
        RowLayout {
            spacing: 6
            // A refused code is said once: by the field's own check when it has shown it.
            visible: !signupPage.vm.inviteChecking && (signupPage.vm.inviteDiscount >= 0
                                                       || (signupPage.vm.inviteRejected && inviteField.errorText.length === 0))
            TvIcon {
                visible: signupPage.vm.inviteDiscount >= 0
                name: "check_circle"
                size: 16
                color: TvThemeX.tv.success
            }
            TvText {
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: signupPage.vm.inviteDiscount >= 1 ? L10n.messages.inviteValid(signupPage.vm.inviteDiscount)
                    : signupPage.vm.inviteDiscount === 0 ? L10n.inviteValidNoDiscount
                    : L10n.inviteUnknown
                textStyle: TvThemeX.text.bodySmall
                color: signupPage.vm.inviteDiscount >= 0 ? TvThemeX.tv.success : TvThemeX.tv.danger
                wrapMode: Text.Wrap
            }
        }
    }

    // qmllint enable unqualified

    CreatingShopView {
        objectName: "creatingShopView"
        anchors.fill: parent
        z: 10
        shown: signupPage.vm.creating
    }
}
