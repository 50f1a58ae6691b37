import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// One expense as recorded, and the delete button, which closes the sheet with true.
Item {
    id: root

    // ExpensesPageState.details of the expense.
    property var expense: ({})

    implicitWidth: 460
    implicitHeight: column.implicitHeight + 24

    Keys.onEscapePressed: TvPopups.closePopup(root, false)

    ColumnLayout {
        id: column
        x: 24
        width: root.width - 48
        spacing: 10

        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: root.expense.category || ""
            textFormat: Text.PlainText
            textStyle: TvThemeX.text.titleLarge
            weight: 600
            wrapMode: Text.Wrap
        }
        TvText {
            objectName: "expenseDetailsAmount"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: "\u2066" + (root.expense.amountText || "") + "\u2069"
            textStyle: TvThemeX.text.headlineSmall
            weight: 700
            color: TvThemeX.colors.error
        }
        Repeater {
            model: [{
                    "label": L10n.deskDate,
                    "value": root.expense.dayText || ""
                }, {
                    "label": L10n.colMethod,
                    "value": root.expense.method || ""
                }, {
                    "label": L10n.expensePaidAt,
                    "value": root.expense.recordedAt || ""
                }, {
                    "label": L10n.expenseNote,
                    "value": root.expense.note || ""
                }]
            TvText {
                id: line
                required property var modelData
                Layout.fillWidth: true
                visible: line.modelData.value.length > 0
                horizontalAlignment: Text.AlignLeft
                text: line.modelData.label + " : " + line.modelData.value
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
        }
        Button {
            id: removeButton
            objectName: "expenseDelete"
            Layout.fillWidth: true
            Layout.topMargin: 8
            flat: true
            font.capitalization: Font.MixedCase
            text: L10n.delete_
            onClicked: TvPopups.closePopup(root, true)
            background: Rectangle {
                implicitHeight: 44
                radius: 22
                color: "transparent"
                border.width: 1
                border.color: TvThemeX.colors.error
            }
            contentItem: RowLayout {
                spacing: 8
                Item {
                    Layout.fillWidth: true
                }
                TvIcon {
                    name: "delete"
                    size: 20
                    color: TvThemeX.colors.error
                }
                TvText {
                    text: removeButton.text
                    weight: 600
                    color: TvThemeX.colors.error
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }
    }
}
