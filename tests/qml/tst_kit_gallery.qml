import QtQuick
import QtCore
import QtTest
import QtQuick.Controls
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// Renders the kit gallery in light and dark, French and Arabic. When the folder
// <temporary folder>/talvorin-kit-gallery exists, each rendering is saved there as a PNG
// to be looked at.
TestCase {
    id: testCase
    name: "KitGallery"
    when: windowShown
    width: 1440
    height: 1180
    visible: true

    Component {
        id: galleryComponent
        KitGallery {
            anchors.fill: parent
        }
    }

    TvNoticeOverlay {}

    Component {
        id: formComponent
        Column {
            spacing: 12
            padding: 24
            topPadding: 0
            TvText {
                text: "Modifier la quantité"
                textStyle: TvThemeX.text.titleLarge
                weight: 600
            }
            TvTextField {
                width: parent.width - 48
                label: "Quantité"
                text: "2"
                keyboardType: "decimal"
            }
            TvPrimaryButton {
                width: parent.width - 48
                label: "Valider"
                pressAction: () => {}
            }
        }
    }

    function save(tag) {
        const folder = StandardPaths.writableLocation(StandardPaths.TempLocation).toString().replace("file://", "")
        const image = grabImage(testCase.Window.window.contentItem)
        try {
            image.save(folder + "/talvorin-kit-gallery/" + tag + ".png")
        } catch (e) {
            // No folder: nobody asked for the pictures.
        }
    }

    function test_popup_data() {
        return [
            { tag: "popup-dialog-light", mode: "light", width: 1440 },
            { tag: "popup-sheet-dark", mode: "dark", width: 599 }
        ]
    }

    function test_popup(data) {
        TvMotion.reduced = true
        TvThemeX.mode = data.mode
        const gallery = createTemporaryObject(galleryComponent, testCase)
        testCase.width = data.width
        testCase.Window.window.width = data.width
        tryCompare(testCase.Window.window, "width", data.width)
        let result = "open"
        TvPopups.showTvPopup(gallery, formComponent).then(v => result = v)
        waitForRendering(gallery)
        save(data.tag)
        TvPopups.closePopup(findChild(Overlay.overlay, "popupClose"), undefined)
        tryVerify(() => result === undefined)
        testCase.width = 1440
        testCase.Window.window.width = 1440
    }

    function cleanup() {
        TvThemeX.mode = "system"
        TvThemeX.language = "fr"
        L10n.setLanguage("fr")
        TvMotion.reduced = false
    }

    function test_gallery_data() {
        return [
            { tag: "light-fr", mode: "light", language: "fr" },
            { tag: "dark-fr", mode: "dark", language: "fr" },
            { tag: "light-ar", mode: "light", language: "ar" },
            { tag: "dark-ar", mode: "dark", language: "ar" }
        ]
    }

    function test_gallery(data) {
        TvMotion.reduced = true  // everything in its final place at once
        TvThemeX.mode = data.mode
        TvThemeX.language = data.language
        L10n.setLanguage(data.language)
        const gallery = createTemporaryObject(galleryComponent, testCase)
        verify(gallery !== null)
        TvMessenger.done(data.language === "ar" ? "تم حفظ المنتج" : "Produit enregistré")
        // The staggered items enter 0, 50 and 90 ms late.
        const staggered = findChild(gallery, "staggered")
        tryVerify(() => staggered.children[2].progress === 1)
        waitForRendering(gallery)
        compare(gallery.LayoutMirroring.enabled, data.language === "ar")
        save(data.tag)
        TvMessenger.hideCurrentSnackBar()
    }
}
