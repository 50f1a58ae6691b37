import QtQuick
import QtCore
import QtTest
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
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
        ColumnLayout {
            spacing: 12
            TvText {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                text: testCase.t("Modifier la quantité", "تعديل الكمية")
                textStyle: TvThemeX.text.titleLarge
                weight: 600
            }
            TvTextField {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                label: testCase.t("Quantité", "الكمية")
                text: "2"
                keyboardType: "decimal"
            }
            // A standard control: it must take the theme's look and face like any on a page.
            Button {
                objectName: "formButton"
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                text: testCase.t("Annuler", "إلغاء")
                flat: true
            }
            TvPrimaryButton {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: 24
                label: testCase.t("Valider", "تأكيد")
                pressAction: () => {}
            }
        }
    }

    Component {
        id: fieldDialogComponent
        TvFieldDialog {
            title: testCase.t("Prix", "السعر")
            contentComponent: Component {
                TvTextField {
                    label: testCase.t("Montant", "المبلغ")
                }
            }
            Button {
                objectName: "fieldDialogAction"
                text: testCase.t("Valider", "تأكيد")
            }
        }
    }

    function t(fr, ar) {
        return TvThemeX.language === "ar" ? ar : fr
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

    function useLook(mode, language) {
        TvMotion.reduced = true  // everything in its final place at once
        TvThemeX.mode = mode
        TvThemeX.language = language
        L10n.setLanguage(language)
    }

    function resize(width) {
        testCase.width = width
        testCase.Window.window.width = width
        tryCompare(testCase.Window.window, "width", width)
    }

    // What every piece laid over the pages must share with them: the Material theme, the
    // theme's colours and the face of its body text.
    function checkLook(control, dark) {
        compare(control.Material.theme, dark ? Material.Dark : Material.Light)
        compare(control.Material.primary, TvThemeX.colors.primary)
        compare(control.Material.foreground, TvThemeX.colors.onSurface)
        compare(control.font.family, TvThemeX.text.bodyMedium.font.family)
    }

    function test_popup_data() {
        return [
            { tag: "popup-dialog-light-fr", mode: "light", language: "fr", width: 1440, kind: "dialog" },
            { tag: "popup-dialog-dark-ar", mode: "dark", language: "ar", width: 1440, kind: "dialog" },
            { tag: "popup-sheet-dark-ar", mode: "dark", language: "ar", width: 599, kind: "sheet" }
        ]
    }

    // A popup opened over the gallery, as screens open theirs: dialog or sheet by the width,
    // the close button at the end side, the standard controls in the theme.
    function test_popup(data) {
        useLook(data.mode, data.language)
        const gallery = createTemporaryObject(galleryComponent, testCase)
        resize(data.width)
        let result = "open"
        TvPopups.showTvPopup(gallery, formComponent).then(v => result = v)
        const close = findChild(Overlay.overlay, "popupClose")
        verify(close !== null)
        const frame = TvPopups.frameOf(close)
        shownFrame = frame
        compare(frame.kind, data.kind)
        waitForRendering(gallery)
        save(data.tag)

        // The end side: the left edge in Arabic, the right one otherwise.
        const left = close.mapToItem(frame, 0, 0).x
        if (data.language === "ar")
            compare(left, 0)
        else
            compare(left + close.width, frame.width)
        checkLook(findChild(frame, "formButton"), data.mode === "dark")

        mouseClick(close)
        tryVerify(() => result === undefined)
    }

    function test_fieldDialog_data() {
        return [
            { tag: "light-fr", mode: "light", language: "fr" },
            { tag: "dark-ar", mode: "dark", language: "ar" }
        ]
    }

    // The actions sit at the end side of the field dialog.
    function test_fieldDialog(data) {
        useLook(data.mode, data.language)
        createTemporaryObject(galleryComponent, testCase)
        const dialog = createTemporaryObject(fieldDialogComponent, testCase)
        dialog.open()
        tryCompare(dialog, "opened", true)
        waitForRendering(dialog.contentItem)
        save("field-dialog-" + data.tag)
        const action = findChild(dialog.contentItem, "fieldDialogAction")
        const x = action.mapToItem(dialog.contentItem, 0, 0).x
        if (data.language === "ar")
            verify(x < dialog.contentItem.width / 2)
        else
            verify(x > dialog.contentItem.width / 2)
        checkLook(action, data.mode === "dark")
        dialog.close()
    }

    function test_notice_data() {
        return [
            { tag: "notice-light-fr", mode: "light", language: "fr" },
            { tag: "notice-dark-ar", mode: "dark", language: "ar" }
        ]
    }

    // The icon leads the notice's row on the start side; its action button is in the theme.
    function test_notice(data) {
        useLook(data.mode, data.language)
        const gallery = createTemporaryObject(galleryComponent, testCase)
        TvMessenger.showSnackBar({ text: t("Nouvelle commande", "وصل طلب جديد"), actionLabel: t("Voir", "عرض"), onAction: () => {} }, TvNoticeTone.info)
        tryVerify(() => findChild(Overlay.overlay, "noticeAction") !== null)
        const icon = findChild(Overlay.overlay, "noticeIcon")
        const text = findChild(Overlay.overlay, "noticeText")
        const action = findChild(Overlay.overlay, "noticeAction")
        waitForRendering(gallery)
        save(data.tag)
        if (data.language === "ar")
            verify(icon.mapToItem(null, 0, 0).x > text.mapToItem(null, 0, 0).x)
        else
            verify(icon.mapToItem(null, 0, 0).x < text.mapToItem(null, 0, 0).x)
        compare(action.Material.theme, data.mode === "dark" ? Material.Dark : Material.Light)
        compare(action.font.family, TvThemeX.text.bodyMedium.font.family)
        TvMessenger.hideCurrentSnackBar()
    }

    // The popup of the running case, closed after it even when the case fails.
    property var shownFrame: null

    function cleanup() {
        if (shownFrame)
            TvPopups.closePopup(shownFrame, undefined)
        shownFrame = null
        TvMotion.reduced = true  // a notice left on screen goes at once
        TvMessenger.hideCurrentSnackBar()
        resize(1440)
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
