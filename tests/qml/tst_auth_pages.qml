import QtQuick
import QtQuick.Controls
import QtTest
import Talvorin.App
import Talvorin.Auth
import Talvorin.L10n

// The keyboard on the signed-out pages: Enter submits, the focus follows the reading order,
// Escape leaves a step or a menu. The run has no cloud service: every code request answers
// that the service cannot be reached.
TestCase {
    id: testCase
    name: "AuthPages"
    when: windowShown
    width: 800
    height: 600
    // The pages are drawn: focus and visibility are what the user has.
    visible: true

    Component {
        id: loginComponent
        LoginPage {
            anchors.fill: parent
        }
    }
    Component {
        id: signupComponent
        SignupPage {
            anchors.fill: parent
        }
    }
    Component {
        id: forgotComponent
        ForgotPasswordPage {
            anchors.fill: parent
        }
    }
    Component {
        id: switcherComponent
        LanguageSwitcher {}
    }

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const children = item.children ?? []
        for (let i = 0; i < children.length; ++i) {
            const found = find(children[i], name)
            if (found)
                return found
        }
        return null
    }

    // Types into a kit field as the keyboard would.
    function typeInto(field, text) {
        field.input.forceActiveFocus()
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function cleanup() {
        App.preferences.setLocale("fr")
        L10n.setLanguage("fr")
    }

    function test_enterInTheIdentifierAsksForTheCode() {
        const page = createTemporaryObject(loginComponent, testCase)
        waitForRendering(page)
        const phone = find(page, "phoneField")
        typeInto(phone, "0612345678")
        compare(page.vm.phone, "0612345678")
        keyClick(Qt.Key_Return)
        tryCompare(page.vm, "errorKey", "errorLoginOffline")
        verify(find(page, "errorBanner").visible)
        compare(page.vm.codeTarget, "")
    }

    function test_theFocusFollowsTheReadingOrder() {
        const page = createTemporaryObject(loginComponent, testCase)
        waitForRendering(page)
        page.vm.codeMode = false
        const phone = find(page, "phoneField")
        const password = find(page, "passwordField")
        typeInto(phone, "0612345678")
        // Enter in the identifier goes on to the password, Tab from it to the forgotten link.
        keyClick(Qt.Key_Return)
        verify(password.input.activeFocus)
        keyClick("x")
        compare(page.vm.password, "x")
        keyClick(Qt.Key_Tab)
        verify(!password.input.activeFocus)
        // Enter in the password signs in.
        password.input.forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryVerify(() => page.vm.errorKey.length > 0)
        verify(!page.vm.busy)
    }

    function test_anEmptyFormShowsItsChecksAndSendsNothing() {
        const page = createTemporaryObject(loginComponent, testCase)
        waitForRendering(page)
        mouseClick(find(page, "primaryButton"))
        const phone = find(page, "phoneField")
        tryCompare(phone, "errorText", L10n.errorRequired)
        compare(page.vm.errorKey, "")
    }

    function test_signupTakesThePasswordRoadWhenNoCodeCanBeSent() {
        const page = createTemporaryObject(signupComponent, testCase)
        waitForRendering(page)
        typeInto(find(page, "shopNameField"), "Amal")
        typeInto(find(page, "fullNameField"), "Amal Idrissi")
        page.vm.termsAccepted = true
        typeInto(find(page, "phoneField"), "0611223344")
        // The contact is the form's last field on the code road: Enter sends.
        keyClick(Qt.Key_Return)
        tryCompare(page.vm, "passwordRoad", true)
        compare(page.vm.errorKey, "errorLoginOffline")
        verify(find(page, "passwordField").visible)
        verify(find(page, "confirmationField").visible)
        // Escape on the form step is left to the window.
        keyClick(Qt.Key_Escape)
        compare(page.vm.step, 0)
    }

    function test_recoveryChecksTheIdentifierOnEnter() {
        const page = createTemporaryObject(forgotComponent, testCase)
        waitForRendering(page)
        const identifier = find(page, "identifierField")
        identifier.input.forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryCompare(identifier, "errorText", L10n.errorRequired)
        typeInto(identifier, "abc")
        keyClick(Qt.Key_Return)
        tryCompare(identifier, "errorText", L10n.errorIdentifier)
        identifier.input.selectAll()
        typeInto(identifier, "nour@mail.ma")
        keyClick(Qt.Key_Return)
        tryCompare(page.vm, "errorKey", "errorLoginOffline")
        verify(!page.vm.hasTarget)
    }

    function test_theCodeBoxesKeepDigitsOnly() {
        const page = createTemporaryObject(loginComponent, testCase)
        const entry = page.vm.codeEntry
        const view = createTemporaryObject(Qt.createComponent("qrc:/qt/qml/Talvorin/Auth/CodeEntry.qml"), testCase,
                                           { entry: entry, width: 360 })
        verify(view !== null)
        view.field.forceActiveFocus()
        for (const key of ["1", "a", "2", "-", "3"])
            keyClick(key)
        compare(entry.text, "123")
        compare(view.field.text, "123")
        entry.clear()
        compare(view.field.text, "")
        verify(view.field.activeFocus)
    }

    function test_theLanguageMenuSwitchesTheInterface() {
        const switcher = createTemporaryObject(switcherComponent, testCase)
        waitForRendering(switcher)
        compare(find(switcher, "languageLabel").text, "FR")
        switcher.forceActiveFocus()
        keyClick(Qt.Key_Return)
        const menu = switcher.menu
        tryCompare(menu, "opened", true)
        // Escape closes it and changes nothing.
        keyClick(Qt.Key_Escape)
        tryCompare(menu, "opened", false)
        compare(App.preferences.locale, "fr")

        menu.open()
        tryCompare(menu, "opened", true)
        compare(menu.count, 6)
        verify(menu.itemAt(0).current)
        verify(!menu.itemAt(1).current)
        menu.itemAt(1).triggered()
        compare(App.preferences.locale, "ar")
        L10n.setLanguage(App.preferences.locale)
        compare(find(switcher, "languageLabel").text, "\u0639")
    }
}
