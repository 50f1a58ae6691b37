import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The body of the collect sheet: what is owed, the method chips (credit left out), the amount
// (the whole debt at first), the refusal, and the collect button. It closes once the payment
// is recorded, with the notice to show.
Item {
    id: root

    function start(customerId, debt) {
        collect.customerId = customerId;
        collect.debt = debt;
        amountField.input.forceActiveFocus();
        amountField.input.selectAll();
    }

    implicitWidth: 480
    implicitHeight: column.implicitHeight + 24

    CollectSheetState {
        id: collect
        services: App.services
        onCollected: notice => TvPopups.closePopup(root, notice)
        onProblem: text => TvMessenger.problem(text)
    }
    Component.onDestruction: collect.onScreen = false

    ColumnLayout {
        id: column
        x: 24
        width: root.width - 48
        spacing: 12

        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: L10n.collectTitle
            textStyle: TvThemeX.text.titleLarge
            weight: 600
        }
        Row {
            spacing: 0
            TvText {
                text: L10n.debtRemaining + " : "
            }
            TvText {
                text: collect.debtText
                weight: 700
                color: TvThemeX.tv.danger
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            visible: collect.methods.length > 0
            // The delegates read the page's own objects.
            // qmllint disable unqualified
            Repeater {
                model: collect.methods
                ChoiceChip {
                    id: delegate4
                    required property var modelData
                    objectName: "collectMethod_" + delegate4.modelData.id
                    label: delegate4.modelData.name
                    selected: delegate4.modelData.chosen
                    onClicked: collect.choose(delegate4.modelData.id)
                }
            }
            // qmllint enable unqualified
        }
        TvTextField {
            id: amountField
            objectName: "collectAmount"
            Layout.fillWidth: true
            label: L10n.amountReceived
            keyboardType: "decimal"
            textDirection: "ltr"
            inputFormatter: (previous, next) => next.replace(/[^0-9.,]/g, "")
            // qmllint disable unqualified
            suffix: Component {
                TvText {
                    text: collect.symbol
                    color: TvThemeX.tv.muted
                }
            }
            // qmllint enable unqualified
            text: collect.amount
            onEdited: text => collect.amount = text
            onSubmitted: collect.save()
        }
        TvBanner {
            Layout.fillWidth: true
            visible: collect.error.length > 0
            text: collect.error
            tone: TvBannerTone.error
        }
        TvPrimaryButton {
            objectName: "collectSave"
            Layout.fillWidth: true
            Layout.topMargin: 4
            label: L10n.collectPayment
            trailingIcon: "check"
            loading: collect.busy
            pressAction: collect.canSave ? () => collect.save() : null
        }
    }
}
