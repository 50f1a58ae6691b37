import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Suppliers
import Talvorin.Theme
import Talvorin.Widgets

// The body of the supplier payment sheet: what is owed, the method chips (credit left out),
// the amount (the whole debt at first), where cash goes, the refusal, and the pay button. It
// closes once the payment is recorded, with the notice to show.
Item {
    id: root

    function start(supplierId, debt) {
        pay.supplierId = supplierId;
        pay.debt = debt;
        amountField.input.forceActiveFocus();
        amountField.input.selectAll();
    }

    implicitWidth: 480
    implicitHeight: column.implicitHeight + 24

    SupplierPaySheetState {
        id: pay
        services: App.services
        onPaid: notice => TvPopups.closePopup(root, notice)
        onProblem: text => TvMessenger.problem(text)
    }
    Component.onDestruction: pay.onScreen = false

    ColumnLayout {
        id: column
        x: 24
        width: root.width - 48
        spacing: 12

        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: L10n.paySupplier
            textStyle: TvThemeX.text.titleLarge
            weight: 600
        }
        Row {
            spacing: 0
            TvText {
                text: L10n.supplierOwed + " : "
            }
            TvText {
                text: pay.debtText
                weight: 700
                color: TvThemeX.tv.danger
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            visible: pay.methods.length > 0
            // The delegates read the page's own objects.
            // qmllint disable unqualified
            Repeater {
                model: pay.methods
                ChoiceChip {
                    id: delegate4
                    required property var modelData
                    objectName: "payMethod_" + delegate4.modelData.id
                    label: delegate4.modelData.name
                    selected: delegate4.modelData.chosen
                    onClicked: pay.choose(delegate4.modelData.id)
                }
            }
            // qmllint enable unqualified
        }
        TvTextField {
            id: amountField
            objectName: "payAmount"
            Layout.fillWidth: true
            label: L10n.amountPaid
            keyboardType: "decimal"
            textDirection: "ltr"
            inputFormatter: (previous, next) => next.replace(/[^0-9.,]/g, "")
            // qmllint disable unqualified
            suffix: Component {
                TvText {
                    text: pay.symbol
                    color: TvThemeX.tv.muted
                }
            }
            // qmllint enable unqualified
            text: pay.amount
            onEdited: text => pay.amount = text
            onSubmitted: pay.save()
        }
        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: L10n.paySupplierHint
            textStyle: TvThemeX.text.bodySmall
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
        }
        TvBanner {
            Layout.fillWidth: true
            visible: pay.error.length > 0
            text: pay.error
            tone: TvBannerTone.error
        }
        TvPrimaryButton {
            objectName: "paySave"
            Layout.fillWidth: true
            Layout.topMargin: 4
            label: L10n.paySupplier
            trailingIcon: "check"
            loading: pay.busy
            pressAction: pay.canSave ? () => pay.save() : null
        }
    }
}
