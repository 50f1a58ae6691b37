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

    function rowOf(name) {
        if (name === "lowStock")
            return {
                name: name,
                icon: "inventory_2",
                label: L10n.alertLowStock,
                value: root.state.lowStockText,
                tone: root.state.lowStockAlert ? root.warning : TvThemeX.tv.success,
                action: true
            };
        if (name === "expiring")
            return {
                name: name,
                icon: "event",
                label: L10n.alertExpiring,
                value: root.state.expiringText,
                tone: root.state.expiringAlert ? root.warning : TvThemeX.tv.success,
                action: root.state.expiringAlert
            };
        return {
            name: name,
            icon: "account_balance_wallet",
            label: L10n.alertCustomerDebts,
            value: root.state.debtsText,
            tone: root.state.debtsAlert ? TvThemeX.tv.danger : TvThemeX.tv.success,
            action: true
        };
    }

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

            // A fixed model: the rows are made once and follow the state through their
            // bindings. A model rebuilt on every change would destroy the rows while a hidden
            // layout still holds them, which crashes Qt 6.4's layouts on the next resize.
            Repeater {
                model: ["lowStock", "expiring", "debts"]
                delegate: ColumnLayout {
                    id: row
                    required property string modelData
                    required property int index
                    readonly property var entry: root.rowOf(modelData)
                    Layout.fillWidth: true
                    spacing: 0
                    Rectangle {
                        visible: row.index > 0
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: TvThemeX.tv.line
                    }
                    ItemDelegate {
                        objectName: "watch_" + row.entry.name
                        Layout.fillWidth: true
                        implicitHeight: root.rowHeight
                        enabled: row.entry.action
                        leftPadding: 12
                        rightPadding: 8
                        onClicked: {
                            if (row.entry.name === "lowStock")
                                App.router.go(root.state.routeTo("stock"))
                            else if (row.entry.name === "expiring")
                                root.expiringWanted()
                            else
                                App.router.push(root.state.routeTo("customers"))
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            TvIcon {
                                name: row.entry.icon
                                size: 22
                                color: TvThemeX.tv.muted
                            }
                            TvText {
                                horizontalAlignment: Text.AlignLeft
                                Layout.fillWidth: true
                                text: row.entry.label
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            TvText {
                                objectName: "watchValue_" + row.entry.name
                                text: row.entry.value
                                weight: 700
                                color: row.entry.tone
                            }
                            TvIcon {
                                name: L10n.rightToLeft ? "chevron_left" : "chevron_right"
                                size: 20
                                color: TvThemeX.tv.muted
                                opacity: row.entry.action ? 1 : 0
                            }
                        }
                    }
                }
            }
        }
    }
}
