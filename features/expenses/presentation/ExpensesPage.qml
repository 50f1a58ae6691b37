import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.Expenses
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The shop's expenses one month at a time: the month bar, the month's total and its largest
// categories, the expenses newest first, an expense's details and removal, and a new expense.
Item {
    id: root
    objectName: "expensesPage"

    property string page
    property string path
    property var arguments: ({})

    ExpensesPageState {
        id: expenses
        services: App.services
        onProblem: text => TvMessenger.problem(text)
    }
    Component.onDestruction: expenses.onScreen = false

    PermissionCheck {
        id: check
    }

    property var shownExpense: ({})
    property var openSheet: null

    function add() {
        check.requirePermission(root, "expenses").then(allowed => {
                if (!allowed || !expenses.onScreen)
                    return;
                TvPopups.showTvPopup(root, sheetComponent).then(notice => {
                        if (notice)
                            TvMessenger.done(notice);
                    });
            });
    }

    function details(expenseId) {
        const shown = expenses.details(expenseId);
        if (!shown)
            return;
        root.shownExpense = shown;
        TvPopups.showTvPopup(root, detailsComponent).then(remove => {
                if (remove !== true || !expenses.onScreen)
                    return;
                check.requirePermission(root, "expenses").then(allowed => {
                        if (!allowed || !expenses.onScreen)
                            return;
                        TvPopups.showTvPopup(root, confirmComponent).then(sure => {
                                if (sure === true && expenses.onScreen)
                                    expenses.remove(expenseId);
                            });
                    });
            });
    }

    // Built by the popup's loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: sheetComponent
        ExpenseSheet {
            id: sheet
            Component.onCompleted: root.openSheet = sheet
            onDayWanted: (day, first, last) => dayPicker.openOn(day, first, last)
        }
    }
    Component {
        id: detailsComponent
        ExpenseDetailsSheet {
            expense: root.shownExpense
        }
    }
    Component {
        id: confirmComponent
        ExpenseConfirmRemove {}
    }
    // qmllint enable unqualified

    ExpiryDialog {
        id: dayPicker
        parent: Overlay.overlay
        title: L10n.deskDate
        onPicked: day => {
            if (root.openSheet)
                root.openSheet.pick(day);
        }
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        id: column
        width: Math.min(900, root.width - 32)
        x: (root.width - width) / 2
        y: 16
        height: root.height - 16
        spacing: 12

        PageHeader {
            Layout.fillWidth: true
            title: L10n.permExpenses
        }
        RowLayout {
            Layout.fillWidth: true
            ToolButton {
                objectName: "expensesPrevious"
                implicitWidth: 48
                implicitHeight: 48
                ToolTip.visible: hovered
                ToolTip.text: L10n.previous
                Accessible.name: L10n.previous
                onClicked: expenses.back(L10n.rightToLeft)
                contentItem: TvIcon {
                    // As drawn in both directions: in right to left this button moves on a month.
                    name: "chevron_left"
                    color: TvThemeX.colors.onSurface
                }
            }
            TvText {
                objectName: "expensesMonth"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: expenses.monthTitle
                textStyle: TvThemeX.text.titleMedium
                weight: 600
            }
            ToolButton {
                objectName: "expensesNext"
                implicitWidth: 48
                implicitHeight: 48
                ToolTip.visible: hovered
                ToolTip.text: L10n.next
                Accessible.name: L10n.next
                onClicked: expenses.forward(L10n.rightToLeft)
                contentItem: TvIcon {
                    name: "chevron_right"
                    color: TvThemeX.colors.onSurface
                }
            }
        }
        TvCard {
            Layout.fillWidth: true
            implicitHeight: summary.implicitHeight + 32
            ColumnLayout {
                id: summary
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 8
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: L10n.expensesTotal
                    color: TvThemeX.tv.muted
                }
                TvText {
                    objectName: "expensesTotal"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: "\u2066" + expenses.totalText + "\u2069"
                    textStyle: TvThemeX.text.headlineMedium
                    weight: 700
                    color: expenses.hasTotal ? TvThemeX.colors.error : TvThemeX.colors.onSurface
                }
                // qmllint disable unqualified
                Repeater {
                    model: expenses.categories
                    ColumnLayout {
                        id: share
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: share.modelData.category
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                            }
                            TvText {
                                text: "\u2066" + share.modelData.amountText + "\u2069"
                                weight: 700
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 6
                            radius: 3
                            color: TvThemeX.tv.line
                            Rectangle {
                                // Filled from the start side.
                                x: L10n.rightToLeft ? parent.width - width : 0
                                height: parent.height
                                radius: 3
                                width: parent.width * share.modelData.share
                                color: TvThemeX.colors.error
                            }
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TvEmptyState {
                anchors.centerIn: parent
                width: Math.min(424, parent.width - 32)
                visible: !expenses.loading && expenses.rows.length === 0
                icon: "receipt_long"
                title: L10n.expensesEmptyTitle
                body: L10n.expensesEmptyBody
            }
            // The delegates read the page's own objects.
            // qmllint disable unqualified
            ListView {
                objectName: "expensesList"
                anchors.fill: parent
                clip: true
                visible: expenses.rows.length > 0
                model: expenses.rows
                spacing: 8
                // Room for the floating button.
                bottomMargin: 96
                boundsBehavior: Flickable.StopAtBounds
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    objectName: "expenseRow"
                    width: ListView.view.width
                    implicitHeight: Math.max(64, implicitContentHeight + 16)
                    onClicked: root.details(row.modelData.id)
                    background: Rectangle {
                        radius: 12
                        color: TvThemeX.colors.surface
                        border.width: 1
                        border.color: TvThemeX.tv.line
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: row.modelData.category
                                textFormat: Text.PlainText
                                weight: 600
                                elide: Text.ElideRight
                            }
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: row.modelData.subtitle
                                textFormat: Text.PlainText
                                textStyle: TvThemeX.text.bodySmall
                                color: TvThemeX.tv.muted
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        TvText {
                            text: "\u2066" + row.modelData.amountText + "\u2069"
                            weight: 700
                            color: TvThemeX.colors.error
                        }
                    }
                }
            }
            // qmllint enable unqualified
            Button {
                objectName: "newExpenseButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 16
                highlighted: true
                font.capitalization: Font.MixedCase
                implicitHeight: 56
                leftPadding: 20
                rightPadding: 20
                text: L10n.expenseNew
                onClicked: root.add()
                contentItem: RowLayout {
                    spacing: 8
                    TvIcon {
                        name: "add"
                        size: 22
                        color: TvThemeX.colors.onPrimary
                    }
                    TvText {
                        text: L10n.expenseNew
                        weight: 600
                        color: TvThemeX.colors.onPrimary
                    }
                }
            }
        }
    }
}
