import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.Expenses
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The body of the expense sheet: category chips and field, the amount, the day, the payment
// method chips and a note. It closes with the notice to show once the expense is recorded; a
// failed save stays open with its message.
Item {
    id: root

    // The page opens its date dialog and hands the day back with pick().
    signal dayWanted(date day, date first, date last)

    function pick(day) {
        sheet.pickDay(day);
    }

    function save() {
        const okCategory = categoryField.validate();
        const okAmount = amountField.validate();
        if (okCategory && okAmount)
            sheet.save();
    }

    Component.onCompleted: amountField.input.forceActiveFocus()

    implicitWidth: 520
    implicitHeight: column.implicitHeight + 24

    ExpenseSheetState {
        id: sheet
        services: App.services
        onSaved: notice => TvPopups.closePopup(root, notice)
    }
    Component.onDestruction: sheet.onScreen = false

    Keys.onEscapePressed: TvPopups.closePopup(root, false)

    ColumnLayout {
        id: column
        x: 24
        width: root.width - 48
        spacing: 12

        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: L10n.expenseNew
            textStyle: TvThemeX.text.titleLarge
            weight: 600
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            // The delegates read the sheet's own objects.
            // qmllint disable unqualified
            Repeater {
                model: sheet.chips
                ChoiceChip {
                    id: chip
                    required property var modelData
                    objectName: "expenseChip"
                    label: chip.modelData.text
                    selected: chip.modelData.selected
                    onClicked: {
                        sheet.category = chip.modelData.text;
                        categoryField.text = chip.modelData.text;
                    }
                }
            }
            // qmllint enable unqualified
        }
        TvTextField {
            id: categoryField
            objectName: "expenseCategory"
            Layout.fillWidth: true
            label: L10n.expenseCategory
            textCapitalization: "sentences"
            // expenses.category
            maximumLength: 80
            validator: text => sheet.categoryError(text)
            onEdited: text => sheet.category = text
        }
        TvTextField {
            id: amountField
            objectName: "expenseAmount"
            Layout.fillWidth: true
            label: L10n.colAmount
            keyboardType: "decimal"
            textDirection: "ltr"
            inputFormatter: (previous, next) => next.replace(/[^0-9.,]/g, "")
            validator: text => sheet.amountError(text)
            // qmllint disable unqualified
            suffix: Component {
                TvText {
                    text: sheet.symbol
                    color: TvThemeX.tv.muted
                }
            }
            // qmllint enable unqualified
            onEdited: text => sheet.amount = text
            onSubmitted: root.save()
        }
        ItemDelegate {
            objectName: "expenseDay"
            Layout.fillWidth: true
            onClicked: root.dayWanted(sheet.day, sheet.firstDay, sheet.lastDay)
            contentItem: RowLayout {
                spacing: 12
                TvIcon {
                    name: "calendar_today"
                    color: TvThemeX.colors.primary
                }
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: L10n.deskDate
                }
                TvText {
                    text: "\u2066" + sheet.dayText + "\u2069"
                    weight: 600
                }
            }
        }
        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: L10n.colMethod
            textStyle: TvThemeX.text.labelLarge
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            // qmllint disable unqualified
            Repeater {
                model: sheet.methods
                ChoiceChip {
                    id: methodChip
                    required property var modelData
                    objectName: "expenseMethod_" + methodChip.modelData.id
                    label: methodChip.modelData.name
                    selected: methodChip.modelData.chosen
                    onClicked: sheet.choose(methodChip.modelData.id)
                }
            }
            // qmllint enable unqualified
        }
        TvTextField {
            objectName: "expenseNote"
            Layout.fillWidth: true
            label: L10n.expenseNote + " (" + L10n.optional + ")"
            textCapitalization: "sentences"
            onEdited: text => sheet.note = text
            onSubmitted: root.save()
        }
        TvBanner {
            Layout.fillWidth: true
            visible: sheet.error.length > 0
            text: sheet.error
            tone: TvBannerTone.error
        }
        TvPrimaryButton {
            objectName: "expenseSave"
            Layout.fillWidth: true
            Layout.topMargin: 4
            label: L10n.save
            loading: sheet.busy
            pressAction: sheet.canSave ? () => root.save() : null
        }
    }
}
