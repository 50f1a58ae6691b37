import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import Talvorin.Theme
import Talvorin.Widgets

// The kit's views with their logic wired: fields, buttons, tiles, the desk table, notices,
// popups, motion and the grain.
TestCase {
    id: testCase
    name: "TvKit"
    when: windowShown
    width: 800
    height: 700
    visible: true

    TvNoticeOverlay {}

    function cleanup() {
        TvMotion.reduced = true  // a notice left on screen goes at once
        TvMessenger.hideCurrentSnackBar()
        TvMotion.reduced = false
        TvThemeX.mode = "system"
        TvThemeX.language = "fr"
        testCase.width = 800
    }

    Component {
        id: phoneComponent
        TvPhoneField {
            width: 360
        }
    }
    Component {
        id: identifierComponent
        TvIdentifierField {
            width: 360
        }
    }
    Component {
        id: meterComponent
        PasswordStrengthMeter {
            width: 300
            rulesText: "rules"
            weakText: "weak"
            mediumText: "medium"
            strongText: "strong"
        }
    }
    Component {
        id: buttonComponent
        TvPrimaryButton {
            width: 300
            label: "Encaisser"
        }
    }
    Component {
        id: buttonInRowComponent
        ColumnLayout {
            width: 300
            TvPrimaryButton {
                Layout.fillWidth: true
                label: "Encaisser"
                trailingIcon: "arrow_forward"
                pressAction: () => {}
            }
        }
    }
    // A field inside a page whose layout is mirrored (Arabic), or not.
    Component {
        id: fieldInPageComponent
        Item {
            property alias field: field
            property bool mirrored: false
            width: 360
            height: 120
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true
            TvTextField {
                id: field
                width: 360
                label: "Nom du commerce"
            }
        }
    }
    Component {
        id: tileComponent
        TvActionTile {
            width: 96
            icon: "add"
            label: "Nouvelle vente"
        }
    }
    Component {
        id: tableComponent
        TvDeskTable {
            width: 600
            embedded: true
            columns: [{ title: "Ticket", flex: 2 }, { title: "Montant", flex: 1, end: true }]
        }
    }
    // A table under a mirroring of its own, its cells views of 30 pixels.
    Component {
        id: mirrorableTableComponent
        Item {
            property bool mirrored: false
            readonly property alias table: table
            width: 600
            height: 200
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true
            TvDeskTable {
                id: table
                width: 600
                embedded: true
                columns: [{ title: "Client", flex: 2 }, { title: "Montant", flex: 1, end: true }]
            }
        }
    }
    Component {
        id: cellViewComponent
        Item {
            objectName: "cellView"
            property int row: -1
            property int column: -1
            implicitWidth: 30
            implicitHeight: 20
        }
    }
    Component {
        id: trailingComponent
        Item {
            property int rowIndex
            width: 20
            height: 20
        }
    }
    Component {
        id: textComponent
        TvText {}
    }
    Component {
        id: grainComponent
        TvGrain {
            width: 400
            height: 300
            density: 40
        }
    }
    Component {
        id: fadeComponent
        TvFadeIn {
            width: 100
            height: 20
        }
    }
    Component {
        id: countComponent
        TvCountUp {
            value: 1234
        }
    }
    Component {
        id: formComponent
        Column {
            TvText {
                text: "Quantité"
            }
        }
    }

    Component {
        id: fieldDialogComponent
        TvFieldDialog {
            title: "Prix"
            compactBelow: 2000
            maxWidth: 320
            contentComponent: Component {
                TvTextField {
                    label: "Montant"
                }
            }
            Button {
                objectName: "okAction"
                text: "OK"
            }
        }
    }

    function test_fieldDialogTurnsCompactForGood() {
        const dialog = createTemporaryObject(fieldDialogComponent, testCase)
        dialog.open()
        verify(dialog.compact)  // less room than compactBelow
        verify(dialog.width >= 280 && dialog.width <= 320)
        compare(dialog.layout.verticalMargin, 6)
        dialog.compactBelow = 0
        verify(dialog.compact)
        verify(findChild(dialog.contentItem, "okAction") !== null)
        dialog.close()
    }

    function typeText(item, text) {
        item.input.forceActiveFocus()
        for (const c of text)
            keyClick(c)
    }

    function test_phoneFieldFiltersWhatIsTyped() {
        const field = createTemporaryObject(phoneComponent, testCase)
        typeText(field, "06-12-34")
        compare(field.text, "061234")
        field.text = ""
        typeText(field, "123456789012345678901")
        compare(field.text, "12345678901234567890")
        compare(field.leftToRight, true)
    }

    function test_phoneFieldHintByCountry() {
        const field = createTemporaryObject(phoneComponent, testCase, { moroccanHint: "6 12 34 56 78" })
        compare(field.countryModel.code, "212")
        compare(field.hint, "6 12 34 56 78")
        let picked = ""
        field.countryChanged.connect(code => picked = code)
        field.countryModel.pick("33")
        compare(picked, "33")
        compare(field.hint, "")
        compare(field.countryModel.dialLabel, "+33")
        field.countryModel.pick("212")
    }

    function test_identifierIconFollowsTheText() {
        const field = createTemporaryObject(identifierComponent, testCase)
        typeText(field, "0612")
        compare(field.icon, "phone")
        typeText(field, "a")
        compare(field.icon, "alternate_email")
        // Written left to right in Arabic too.
        TvThemeX.language = "ar"
        compare(field.leftToRight, true)
    }

    function test_strengthMeter() {
        const meter = createTemporaryObject(meterComponent, testCase)
        compare(meter.filledBars, 0)
        meter.password = "abcdefg"
        compare(meter.filledBars, 1)
        compare(meter.levelColor, TvThemeX.tv.danger)
        compare(findChild(meter, "strengthLabel").text, "weak")
        meter.password = "abcdefg1"
        verify(meter.filledBars >= 2)
    }

    function test_primaryButtonIgnoresPressesWhileLoading() {
        let presses = 0
        const button = createTemporaryObject(buttonComponent, testCase)
        verify(!button.enabled)  // no action: greyed
        button.pressAction = () => ++presses
        button.loading = true
        verify(button.enabled)  // keeps its enabled look
        mouseClick(button)
        mouseClick(button)
        compare(presses, 0)
        button.loading = false
        mouseClick(button)
        compare(presses, 1)
    }

    // The filled button is as tall as its touch target (48) and at least 64 wide, drawn
    // over its whole height: no inset of the platform style shrinks it.
    function test_primaryButtonIsFortyEightTall_data() {
        return [
            { tag: "alone, light", make: buttonComponent, mode: "light" },
            { tag: "alone, dark", make: buttonComponent, mode: "dark" },
            { tag: "in a layout, light", make: buttonInRowComponent, mode: "light" },
            { tag: "in a layout, dark", make: buttonInRowComponent, mode: "dark" },
        ]
    }
    function test_primaryButtonIsFortyEightTall(data) {
        TvThemeX.mode = data.mode
        const made = createTemporaryObject(data.make, testCase)
        const button = made instanceof TvPrimaryButton ? made : made.children[0]
        compare(button.height, 48)
        compare(button.background.y, 0)
        compare(button.background.height, 48)
        compare(button.background.width, button.width)
        verify(button.implicitWidth >= 64)
        compare(button.Layout.minimumHeight, 48)
        // A press near the top edge is a press.
        let presses = 0
        button.pressAction = () => ++presses
        mouseClick(button, button.width / 2, 2)
        compare(presses, 1)
    }

    function relativeLuminance(c) {
        const f = v => v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b)
    }
    function contrast(a, b) {
        const la = relativeLuminance(a)
        const lb = relativeLuminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }

    // The label (14 px, semi-bold: normal text) reads at 4.5:1 on the fill at least, the
    // icon and the spinner at 3:1, in both brightnesses.
    function test_primaryButtonContentReadsOnItsFill_data() {
        return [{ tag: "light", mode: "light" }, { tag: "dark", mode: "dark" }]
    }
    function test_primaryButtonContentReadsOnItsFill(data) {
        TvThemeX.mode = data.mode
        const button = createTemporaryObject(buttonInRowComponent, testCase).children[0]
        const fill = button.background.color
        compare(fill, TvThemeX.colors.primary)
        const label = findChild(button, "buttonLabel")
        verify(contrast(label.color, fill) >= 4.5, "label " + contrast(label.color, fill).toFixed(2))
        const icon = findChild(button, "buttonIcon")
        verify(contrast(icon.color, fill) >= 3, "icon " + contrast(icon.color, fill).toFixed(2))
        const spinner = findChild(button, "buttonSpinner")
        verify(contrast(spinner.color, fill) >= 3, "spinner " + contrast(spinner.color, fill).toFixed(2))
    }

    // The icon sits at the start side and the text keeps 16 pixels from the far edge; phone
    // and e-mail inputs stay left to right in Arabic, decorations too.
    function test_fieldMirrorsItsDecorationAndPaddings_data() {
        return [
            { tag: "icon, French", mirrored: false, icon: "storefront", direction: "", iconLeft: true, left: 0, right: 16, startsRight: false },
            { tag: "icon, Arabic", mirrored: true, icon: "storefront", direction: "", iconLeft: false, left: 16, right: 0, startsRight: true },
            { tag: "no icon, Arabic", mirrored: true, icon: "", direction: "", left: 16, right: 16, startsRight: true },
            { tag: "left to right, Arabic", mirrored: true, icon: "alternate_email", direction: "ltr", iconLeft: true, left: 0, right: 16, startsRight: false },
            // A forced right-to-left input keeps the decorations of its surroundings.
            { tag: "right to left, French", mirrored: false, icon: "storefront", direction: "rtl", iconLeft: true, left: 0, right: 16, startsRight: true },
            { tag: "right to left, Arabic", mirrored: true, icon: "storefront", direction: "rtl", iconLeft: false, left: 16, right: 0, startsRight: true },
        ]
    }
    function test_fieldMirrorsItsDecorationAndPaddings(data) {
        const page = createTemporaryObject(fieldInPageComponent, testCase, { mirrored: data.mirrored })
        const field = page.field
        field.icon = data.icon
        field.textDirection = data.direction
        field.text = "Épicerie du Port"
        waitForRendering(page)  // laid out
        const box = findChild(field, "fieldBox")
        const input = field.input
        compare(input.leftPadding, data.left)
        compare(input.rightPadding, data.right)
        const inputLeft = input.mapToItem(box, 0, 0).x
        if (data.icon.length > 0) {
            const icon = findChild(field, "fieldIcon")
            verify(icon.visible)
            const iconCentre = icon.mapToItem(box, icon.width / 2, 0).x
            compare(iconCentre < box.width / 2, data.iconLeft)
            compare(iconCentre < inputLeft, data.iconLeft)
        }
        // The Latin text reads left to right, inside the paddings, at the start side.
        const first = input.leftPadding + input.positionToRectangle(0).x
        const last = input.leftPadding + input.positionToRectangle(input.length).x
        verify(first < last)
        verify(inputLeft + first >= data.left + (data.iconLeft ? 48 : 0) - 1, "starts at " + (inputLeft + first))
        verify(inputLeft + last <= box.width - data.right - (data.iconLeft === false ? 48 : 0) + 1, "ends at " + (inputLeft + last))
        compare(input.effectiveHorizontalAlignment, data.startsRight ? TextInput.AlignRight : TextInput.AlignLeft)
    }

    function test_actionTileWithoutTapIsHalfTransparent() {
        let taps = 0
        const tile = createTemporaryObject(tileComponent, testCase)
        compare(tile.opacity, 0.5)
        mouseClick(tile)
        tile.tapAction = () => ++taps
        compare(tile.opacity, 1)
        mouseClick(tile)
        compare(taps, 1)
        tile.danger = true
        compare(tile.tileColor, TvThemeX.tv.danger)
        // Two words may wrap; one word stays on one line.
        compare(findChild(tile, "tileLabel").maximumLineCount, 2)
        tile.label = "Inventaires"
        compare(findChild(tile, "tileLabel").maximumLineCount, 1)
    }

    function test_deskTableEmptyAndTrailingAlignment() {
        const table = createTemporaryObject(tableComponent, testCase, { rows: [] })
        verify(table.headerRow.visible)
        verify(!findChild(table, "deskTableRows").visible)
        table.rows = [["T-1", "12,00 DH"], ["T-2", "3,00 DH"]]
        table.trailing = trailingComponent
        // Header and rows share the widths, both less the 48-pixel slot.
        compare(table.cellWidth(0) + table.cellWidth(1), table.innerWidth - 48)
        compare(table.cellWidth(0), 2 * table.cellWidth(1))
        compare(table.height, 2 + table.headerRow.height + 1 + 2 * 52 + 1)
    }

    function cellViews(item, out) {
        if (item.objectName === "cellView")
            out.push(item)
        for (let i = 0; i < item.children.length; ++i)
            cellViews(item.children[i], out)
        return out
    }

    function test_deskTableViewCellsFollowTheDirection_data() {
        return [{ tag: "left to right", mirrored: false }, { tag: "right to left", mirrored: true }]
    }

    function test_deskTableViewCellsFollowTheDirection(data) {
        const holder = createTemporaryObject(mirrorableTableComponent, testCase, { mirrored: data.mirrored })
        const table = holder.table
        table.rows = [[cellViewComponent, cellViewComponent]]
        let views = []
        tryVerify(() => (views = cellViews(table, [])).length === 2)
        // Left to right: the start cell's view 12 pixels inside the table's 1-pixel border, the
        // end cell's 12 pixels before the other border; mirrored, each on the other side.
        for (const view of views) {
            const leftToRight = view.column === 0 ? 1 + 12 : table.width - 1 - 12 - view.width
            const expected = data.mirrored ? table.width - leftToRight - view.width : leftToRight
            fuzzyCompare(view.mapToItem(table, 0, 0).x, expected, 0.5, "column " + view.column)
        }
    }

    function test_textIsPlainByDefault() {
        const text = createTemporaryObject(textComponent, testCase, { text: "<b>Salma</b>" })
        compare(text.textFormat, Text.PlainText)
    }

    function test_noticeReplacesTheOneOnScreen() {
        TvMotion.reduced = true
        TvMessenger.problem("first")
        TvMessenger.problem("second")
        compare(TvMessenger.current.text, "second")
        tryVerify(() => findChild(Overlay.overlay, "noticeText") !== null
                  && findChild(Overlay.overlay, "noticeText").text === "second")
        TvMessenger.current.close()
        compare(TvMessenger.current, null)
    }

    TvNotices {
        id: relay
    }
    TvNotices {
        id: replacingRelay
        replaces: true
        fallbackTone: "done"
    }

    // A view-model's notice map through the kit: the tone by number or name, the fallback, the
    // danger colour, a notice that persists, the action.
    function test_noticeMapsReachTheMessenger() {
        TvMotion.reduced = true
        const cases = [
            { notice: { text: "a" }, relay: relay, tone: -1, duration: 4000 },
            { notice: { text: "b", tone: 0, durationMs: 2500 }, relay: relay, tone: TvNoticeTone.problem, duration: 2500 },
            { notice: { text: "c", tone: "done" }, relay: relay, tone: TvNoticeTone.done, duration: 4000 },
            { notice: { text: "d", tone: "info", persist: true }, relay: relay, tone: TvNoticeTone.info, duration: 600000 },
            { notice: { text: "e" }, relay: replacingRelay, tone: TvNoticeTone.done, duration: 4000 },
            { notice: { text: "f", tone: "problem" }, relay: replacingRelay, tone: TvNoticeTone.problem, duration: 4000 }
        ]
        for (const k of cases) {
            k.relay.show(k.notice)
            compare(TvMessenger.current.text, k.notice.text)
            compare(TvMessenger.current.tone, k.tone, k.notice.text)
            compare(TvMessenger.current.durationMs, k.duration, k.notice.text)
            verify(!TvMessenger.current.hasAction, k.notice.text)
            relay.close()
        }
        relay.show({ text: "g", danger: true, actionLabel: "Voir", actionLocation: "/sales" })
        compare(TvMessenger.current.background, TvThemeX.tv.danger)
        verify(TvMessenger.current.hasAction)
        compare(TvMessenger.current.actionLabel, "Voir")
        relay.close()
    }

    function test_popupModeAndTightness() {
        testCase.width = 599
        testCase.Window.window.width = 599
        tryCompare(testCase.Window.window, "width", 599)
        let promise = TvPopups.showTvPopup(testCase, formComponent)
        let frame = TvPopups.frameOf(findChild(Overlay.overlay, "popupClose"))
        verify(frame !== null)
        compare(frame.kind, "sheet")
        verify(!TvPopups.tvPopupTight(frame.body))  // and never tight
        let closedWith = "pending"
        promise.then(value => closedWith = value)
        mouseClick(findChild(Overlay.overlay, "popupClose"))
        tryVerify(() => closedWith === undefined)

        testCase.width = 800
        testCase.Window.window.width = 800
        tryCompare(testCase.Window.window, "width", 800)
        promise = TvPopups.showTvPopup(testCase, formComponent)
        frame = TvPopups.frameOf(findChild(Overlay.overlay, "popupClose"))
        verify(frame !== null)
        compare(frame.kind, "dialog")
        verify(frame.width <= 800 - 2 * 24)  // inside its margins
        verify(!TvPopups.tvPopupTight(frame.body))  // with room to spare
        closedWith = "pending"
        promise.then(value => closedWith = value)
        TvPopups.closePopup(frame.body, 7)
        tryVerify(() => closedWith === 7)
    }

    function test_grainCountAndRepeatability() {
        const grain = createTemporaryObject(grainComponent, testCase)
        compare(grain.dotCount, 3000)
        grain.density = 0
        compare(grain.dotCount, 0)
    }

    function test_reducedMotion() {
        TvMotion.reduced = true
        const count = createTemporaryObject(countComponent, testCase)
        compare(count.text, "1234")
        const fade = createTemporaryObject(fadeComponent, testCase)
        tryCompare(fade, "progress", 1)
        compare(TvMotion.stagger(20), 190)
    }

    function test_countUpStartsFromZero() {
        const count = createTemporaryObject(countComponent, testCase)
        compare(count.text, "0")
        tryCompare(count, "text", "1234", 5000)
    }
}
