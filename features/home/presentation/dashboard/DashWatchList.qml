pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// Low stock, expiring products and customer debts, one row each with a thin line between
// them. Embedded (the desktop's alerts card): the rows alone; otherwise under a section head,
// in a card.
ColumnLayout {
    id: root

    required property var state
    property bool embedded: false
    property real rowHeight: 48
    property bool showSeeAll: false
    signal seeAll
    signal expiringWanted

    readonly property color warning: TvThemeX.dark ? TvThemeX.tv.warning : "#B45309"

    spacing: 8

    RowLayout {
        visible: !root.embedded
        Layout.fillWidth: true
        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: L10n.alertsTitle
            textStyle: TvThemeX.text.titleMedium
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Button {
            visible: root.showSeeAll
            flat: true
            text: L10n.seeAll
            onClicked: root.seeAll()
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight
        radius: 12
        color: root.embedded ? "transparent" : TvThemeX.colors.surface
        border.color: root.embedded ? "transparent" : TvThemeX.tv.line

        ColumnLayout {
            id: rows
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            Repeater {
                model: [
                    {
                        name: "lowStock",
                        icon: "inventory_2",
                        label: L10n.alertLowStock,
                        value: root.state.lowStockText,
                        tone: root.state.lowStockAlert ? root.warning : TvThemeX.tv.success,
                        action: true
                    },
                    {
                        name: "expiring",
                        icon: "event",
                        label: L10n.alertExpiring,
                        value: root.state.expiringText,
                        tone: root.state.expiringAlert ? root.warning : TvThemeX.tv.success,
                        action: root.state.expiringAlert
                    },
                    {
                        name: "debts",
                        icon: "account_balance_wallet",
                        label: L10n.alertCustomerDebts,
                        value: root.state.debtsText,
                        tone: root.state.debtsAlert ? TvThemeX.tv.danger : TvThemeX.tv.success,
                        action: true
                    }
                ]
                delegate: ColumnLayout {
                    id: row
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 0
                    Rectangle {
                        visible: row.index > 0
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: TvThemeX.tv.line
                    }
                    ItemDelegate {
                        objectName: "watch_" + row.modelData.name
                        Layout.fillWidth: true
                        implicitHeight: root.rowHeight
                        enabled: row.modelData.action
                        leftPadding: 12
                        rightPadding: 8
                        onClicked: {
                            if (row.modelData.name === "lowStock")
                                App.router.go(root.state.routeTo("stock"))
                            else if (row.modelData.name === "expiring")
                                root.expiringWanted()
                            else
                                App.router.push(root.state.routeTo("customers"))
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            TvIcon {
                                name: row.modelData.icon
                                size: 22
                                color: TvThemeX.tv.muted
                            }
                            TvText {
                                horizontalAlignment: Text.AlignLeft
                                Layout.fillWidth: true
                                text: row.modelData.label
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            TvText {
                                objectName: "watchValue_" + row.modelData.name
                                text: row.modelData.value
                                weight: 700
                                color: row.modelData.tone
                            }
                            TvIcon {
                                name: L10n.rightToLeft ? "chevron_left" : "chevron_right"
                                size: 20
                                color: TvThemeX.tv.muted
                                opacity: row.modelData.action ? 1 : 0
                            }
                        }
                    }
                }
            }
        }
    }
}
