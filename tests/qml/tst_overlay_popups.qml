import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Talvorin.App
import Talvorin.Root
import Talvorin.L10n
import Talvorin.Theme

// Popups that pages declare (menus, combo box lists, tooltips) live in the window's overlay,
// outside the root view: they must still follow its direction, theme and face.
TestCase {
    id: testCase
    name: "OverlayPopups"
    when: windowShown
    width: 800
    height: 600

    Component {
        id: appComponent
        TalvorinApp {
            anchors.fill: parent
        }
    }

    Component {
        id: menuComponent
        Menu {
            MenuItem {
                text: "Français"
            }
            MenuItem {
                text: "العربية"
            }
        }
    }

    function cleanup() {
        App.preferences.setLocale("fr")
        App.preferences.setThemeModeByName("system")
        // The test runner has no runtime that follows the preferences.
        L10n.setLanguage("fr")
    }

    function test_aMenuOfAPageFollowsTheLanguageTheThemeAndTheFace() {
        const app = createTemporaryObject(appComponent, testCase)
        verify(app !== null)
        App.preferences.setThemeModeByName("dark")
        App.preferences.setLocale("ar")
        L10n.setLanguage("ar")
        tryCompare(TvThemeX, "dark", true)

        const menu = createTemporaryObject(menuComponent, app)
        menu.open()
        tryCompare(menu, "opened", true)
        const item = menu.itemAt(0)
        verify(item !== null)

        verify(item.mirrored, "the item is laid out right to left")
        compare(menu.Material.theme, Material.Dark)
        compare(item.Material.theme, Material.Dark)
        verify(Qt.colorEqual(menu.background.color, TvThemeX.colors.surface), "the menu is drawn on the theme's surface")
        // The application's face (the runtime makes it the body style of the language).
        compare(item.font.family, Qt.application.font.family)
        menu.close()

        // Back to French and light: the popups follow again.
        App.preferences.setThemeModeByName("light")
        App.preferences.setLocale("fr")
        L10n.setLanguage("fr")
        tryCompare(TvThemeX, "dark", false)
        menu.open()
        tryCompare(menu, "opened", true)
        verify(!menu.itemAt(0).mirrored)
        compare(menu.Material.theme, Material.Light)
        menu.close()
    }
}
