import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// "Edit n products": a change of the sale prices in per cent and a new VAT rate, either left
// empty for no change. Apply answers both texts; a dismissal answers nothing.
StockSheet {
    id: root
    objectName: "bulkEditSheet"

    property bool answered: false
    signal answer(var fields)

    function ask(count) {
        root.title = L10n.messages.bulkEditTitle(count)
        percent.text = ""
        tax.text = ""
        root.answered = false
        root.open()
        percent.input.forceActiveFocus()
    }
    function finish(fields) {
        if (root.answered)
            return
        root.answered = true
        root.answer(fields)
        root.close()
    }
    onClosed: root.finish(null)

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        spacing: 16

        TvTextField {
            id: percent
            objectName: "bulkPercent"
            Layout.fillWidth: true
            label: L10n.bulkPricePercent
            keyboardType: "decimal"
            textDirection: "ltr"
            inputFormatter: (previous, next) => /^[-0-9.,]*$/.test(next) ? next : previous
            suffix: Component {
                FieldSuffix {
                    text: "%"
                }
            }
        }
        TvText {
            Layout.fillWidth: true
            Layout.topMargin: -12
            text: L10n.bulkPriceHint
            textStyle: TvThemeX.text.bodySmall
            color: TvThemeX.tv.muted
            horizontalAlignment: Text.AlignLeft
        }
        TvTextField {
            id: tax
            objectName: "bulkTax"
            Layout.fillWidth: true
            label: L10n.bulkTaxRate
            keyboardType: "decimal"
            textDirection: "ltr"
            textInputAction: "done"
            inputFormatter: (previous, next) => /^[0-9.,]*$/.test(next) ? next : previous
            onSubmitted: apply.clicked()
            suffix: Component {
                FieldSuffix {
                    text: "%"
                }
            }
        }
        TvText {
            Layout.fillWidth: true
            Layout.topMargin: -12
            text: L10n.bulkKeepHint
            textStyle: TvThemeX.text.bodySmall
            color: TvThemeX.tv.muted
            horizontalAlignment: Text.AlignLeft
        }
        StockFilledButton {
            id: apply
            objectName: "bulkApply"
            Layout.fillWidth: true
            Layout.topMargin: 8
            iconName: "done_all"
            label: L10n.bulkApply
            onClicked: root.finish({ "percent": percent.text, "tax": tax.text })
        }
    }
}
