pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Reports
import Talvorin.Theme
import Talvorin.Widgets

// The reports list: one card per report kind, in order; a card opens that report over the list.
Item {
    id: root
    objectName: "reportsPage"

    property string page
    property string path
    property var arguments: ({})

    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    readonly property var kinds: [
        { name: "daily", icon: "calendar_month", title: L10n.reportDaily, hint: L10n.reportDailyHint },
        { name: "payments", icon: "payments", title: L10n.reportPayments, hint: L10n.reportPaymentsHint },
        { name: "products", icon: "trending_up", title: L10n.reportProducts, hint: L10n.reportProductsHint },
        { name: "employees", icon: "badge", title: L10n.reportEmployees, hint: L10n.reportEmployeesHint },
        { name: "customers", icon: "people", title: L10n.customersTitle, hint: L10n.reportCustomersHint },
        { name: "suppliers", icon: "local_shipping", title: L10n.permSuppliers, hint: L10n.reportSuppliersHint },
        { name: "inventory", icon: "inventory_2", title: L10n.reportInventory, hint: L10n.reportInventoryHint },
        { name: "tax", icon: "percent", title: L10n.reportTax, hint: L10n.reportTaxHint },
        { name: "expenses", icon: "receipt", title: L10n.permExpenses, hint: L10n.reportExpensesHint },
        { name: "profit", icon: "account_balance_wallet", title: L10n.reportProfit, hint: L10n.reportProfitHint }
    ]

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            x: Math.max(16, (root.width - 1280) / 2)
            y: 16
            width: Math.min(1280, root.width - 32)
            spacing: 16

            TvText {
                text: L10n.reportsTitle
                textStyle: TvThemeX.text.headlineSmall
                weight: 700
            }
            GridLayout {
                id: grid
                Layout.fillWidth: true
                columns: Math.max(1, Math.ceil((column.width + 12) / (420 + 12)))
                columnSpacing: 12
                rowSpacing: 12

                Repeater {
                    model: root.kinds
                    delegate: TvPressable {
                        id: card
                        required property var modelData
                        objectName: "reportCard_" + modelData.name
                        Layout.fillWidth: true
                        Layout.maximumWidth: 420
                        Layout.preferredHeight: 84
                        tapAction: () => {
                            if (root.visible)
                                App.router.push(ReportRoutes.report(card.modelData.name));
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 14
                            color: TvThemeX.colors.surface
                            border.color: TvThemeX.tv.line
                        }
                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 14
                            spacing: 14
                            TvIconTile {
                                icon: card.modelData.icon
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                TvText {
                                    Layout.fillWidth: true
                                    text: card.modelData.title
                                    weight: 600
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                TvText {
                                    Layout.fillWidth: true
                                    text: card.modelData.hint
                                    textStyle: TvThemeX.text.bodySmall
                                    color: TvThemeX.tv.muted
                                    wrapMode: Text.WordWrap
                                    elide: Text.ElideRight
                                    maximumLineCount: 2
                                }
                            }
                            TvIcon {
                                name: L10n.rightToLeft ? "chevron_left" : "chevron_right"
                                color: TvThemeX.tv.muted
                            }
                        }
                    }
                }
            }
        }
    }
}
