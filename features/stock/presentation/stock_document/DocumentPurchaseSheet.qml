import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Suppliers
import Talvorin.Theme
import Talvorin.Widgets

// Delegates and components reach the ids of this file, which qmllint of this Qt version does not follow.
// qmllint disable unqualified

// The purchase sheet: validating an entry bought from a supplier, and how it was paid. Its
// validate button tells `confirmed`; Esc or a tap outside dismisses it.
StockSheet {
    id: root
    objectName: "purchaseSheet"

    property PurchaseSheetState sheet: null
    signal confirmed

    title: L10n.validateTitle

    function numbersOnly(before, after) {
        return /^[0-9.,]*$/.test(after) ? after : before
    }

    onOpened: paid.input.forceActiveFocus()

    SupplierPicker {
        id: supplierPicker
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        spacing: 14

        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: L10n.validateBody
            textStyle: TvThemeX.text.bodyMedium
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: L10n.total
                textStyle: TvThemeX.text.titleMedium
            }
            TvText {
                objectName: "purchaseTotal"
                text: root.sheet ? root.sheet.totalText : ""
                textStyle: TvThemeX.text.titleLarge
                weight: 700
            }
        }

        OutlinedAction {
            objectName: "purchaseSupplier"
            Layout.fillWidth: true
            iconName: "local_shipping"
            label: root.sheet && root.sheet.supplierName.length > 0 ? root.sheet.supplierName : L10n.purchaseLinkSupplier
            onClicked: supplierPicker.showSupplierPicker(root.contentItem).then(supplier => {
                if (supplier && root.sheet)
                    root.sheet.pickSupplier(supplier)
            })
        }

        TvText {
            Layout.fillWidth: true
            Layout.topMargin: 4
            horizontalAlignment: Text.AlignLeft
            text: L10n.purchasePaidHow
            textStyle: TvThemeX.text.titleSmall
            weight: 600
        }

        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: root.sheet ? root.sheet.methods : []
                delegate: ChoiceChipWithCheck {
                    id: chip
                    required property var modelData
                    objectName: "purchaseMethod_" + chip.modelData.id
                    label: chip.modelData.name
                    selected: chip.modelData.selected && root.sheet && !root.sheet.onCredit
                    onClicked: root.sheet.chooseMethod(chip.modelData.id)
                }
            }
            ChoiceChipWithCheck {
                objectName: "purchaseOnCredit"
                label: L10n.purchaseOnCredit
                selected: root.sheet ? root.sheet.onCredit : false
                onClicked: root.sheet.chooseCredit()
            }
        }

        TvTextField {
            id: paid
            objectName: "purchasePaid"
            Layout.fillWidth: true
            visible: root.sheet ? !root.sheet.onCredit : false
            label: L10n.amountPaid
            text: root.sheet ? root.sheet.paidText : ""
            keyboardType: "decimal"
            textDirection: "ltr"
            textInputAction: "done"
            inputFormatter: root.numbersOnly
            suffix: paidSuffix
            onEdited: text => root.sheet.paidText = text
            onSubmitted: {
                if (root.sheet && root.sheet.canConfirm)
                    root.confirmed()
            }
            Component {
                id: paidSuffix
                FieldSuffix {
                    text: root.sheet ? root.sheet.symbol : ""
                }
            }
        }

        RowLayout {
            objectName: "purchaseRest"
            Layout.fillWidth: true
            visible: root.sheet ? root.sheet.showsRest : false
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: L10n.purchaseRestDebt
                textStyle: TvThemeX.text.bodyLarge
                wrapMode: Text.Wrap
            }
            TvText {
                text: root.sheet ? root.sheet.restText : ""
                textStyle: TvThemeX.text.titleMedium
                weight: 700
                color: TvThemeX.tv.danger
            }
        }

        TvBanner {
            objectName: "purchaseNeedsSupplier"
            Layout.fillWidth: true
            visible: root.sheet ? root.sheet.supplierRequired : false
            tone: TvBannerTone.warning
            text: L10n.purchaseNeedsSupplier
        }

        TvPrimaryButton {
            objectName: "purchaseValidate"
            Layout.fillWidth: true
            Layout.topMargin: 4
            label: L10n.validate
            trailingIcon: "check"
            pressAction: root.sheet && root.sheet.canConfirm ? () => root.confirmed() : null
        }
    }
}
