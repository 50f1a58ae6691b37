import QtQuick
import QtTest
import Talvorin.L10n

TestCase {
    id: testCase
    name: "L10n"
    when: windowShown
    width: 400
    height: 200

    // A view laid out the way every screen is: it mirrors while the language is right to left.
    Component {
        id: viewComponent
        Item {
            property alias title: title
            property alias count: count
            property alias note: note
            width: 400
            height: 200
            LayoutMirroring.enabled: L10n.rightToLeft
            LayoutMirroring.childrenInherit: true

            Row {
                spacing: 8
                Text { id: title; text: L10n.customersTitle }
                Text { id: count; text: L10n.messages.itemsCount(3) }
            }
            Text {
                id: note
                y: 40
                width: 400
                horizontalAlignment: Text.AlignLeft
                text: L10n.messages.catalogueProductsCount(12, 40)
            }
        }
    }

    SignalSpy {
        id: languageSpy
        target: L10n
        signalName: "languageChanged"
    }

    function init() {
        verify(L10n.setLanguage("fr"))
        languageSpy.clear()
    }

    function cleanup() {
        L10n.setLanguage("fr")
    }

    function test_switchToArabicAndBack() {
        const view = createTemporaryObject(viewComponent, testCase)
        compare(view.title.text, "Clients")
        compare(view.count.text, "3 produits")
        compare(view.note.text, "12 sur 40")
        verify(view.title.x < view.count.x)
        compare(view.note.effectiveHorizontalAlignment, Text.AlignLeft)

        verify(L10n.setLanguage("ar"))
        compare(languageSpy.count, 1)
        compare(L10n.localeCode, "ar")
        verify(L10n.rightToLeft)
        compare(view.title.text, "الزبناء")
        compare(view.count.text, "3 منتجات")
        compare(view.note.text, "12 من 40")
        tryVerify(() => view.title.x > view.count.x)
        compare(view.note.effectiveHorizontalAlignment, Text.AlignRight)

        verify(L10n.setLanguage("fr"))
        compare(languageSpy.count, 2)
        verify(!L10n.rightToLeft)
        compare(view.title.text, "Clients")
        compare(view.count.text, "3 produits")
        tryVerify(() => view.title.x < view.count.x)
        compare(view.note.effectiveHorizontalAlignment, Text.AlignLeft)
    }

    function test_countryAndUnsupportedLanguages() {
        verify(L10n.setLanguage("fr_CA"))
        compare(languageSpy.count, 0)  // still French: nothing to reload
        verify(!L10n.setLanguage("de"))
        compare(L10n.localeCode, "fr")
        compare(languageSpy.count, 0)
        verify(L10n.setLanguage("tr_TR"))
        compare(L10n.localeCode, "tr")
        compare(L10n.messages.catalogueProductsCount(12, 40), "40 üründen 12")
    }

    // Qt's own words, as its dialogs and buttons bind them.
    Component {
        id: qtTextComponent
        Text {
            text: qsTranslate("QPlatformTheme", "Cancel")
        }
    }

    function test_qtTextsAndLocaleFollowTheLanguage() {
        const view = createTemporaryObject(qtTextComponent, testCase)
        compare(Qt.locale().name, "fr_FR")
        compare(view.text, "Annuler")
        verify(L10n.setLanguage("ar"))
        compare(Qt.locale().name, "ar_MA")
        compare(view.text, "ألغِ")
        verify(L10n.setLanguage("tr"))
        compare(view.text, "İptal")
        verify(L10n.setLanguage("fr"))
        compare(view.text, "Annuler")
    }
}
