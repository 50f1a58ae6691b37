import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The warehouses ("/depots"): from 760 pixels a header, three totals and a table; below, a
// list of cards with the add button floating. Each depot is renamed by a tap, and its menu
// makes it the default or deletes it.
Item {
    id: root
    objectName: "depotsPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property bool wide: width >= 760

    DepotsPageState {
        id: depots
        services: App.services
        language: L10n.localeCode
        onProblem: message => TvMessenger.problem(message)
    }

    function askName(depotId, initial) {
        nameDialog.ask(depotId, initial, depots.nameDialogTitle(initial))
    }
    // The table's cells: the name and value views, the count as text.
    function tableRows(rows) {
        const out = []
        for (let i = 0; i < rows.length; ++i)
            out.push([nameCell, rows[i].countText, valueCell])
        return out
    }
    // A menu entry (or a tap, "rename") on a depot row.
    function act(depot, entry) {
        if (entry === "rename")
            root.askName(depot.id, depot.name)
        else if (entry === "setDefault")
            depots.setDefault(depot.id)
        else if (entry === "remove")
            depots.remove(depot.id)
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true

        // The title bar.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
            spacing: 4
            ToolButton {
                objectName: "pageBack"
                visible: App.router.canPop()
                implicitWidth: 48
                implicitHeight: 48
                ToolTip.visible: hovered
                ToolTip.text: L10n.back
                Accessible.name: L10n.back
                onClicked: App.router.pop()
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
                    size: 24
                    color: TvThemeX.colors.onSurface
                }
            }
            TvText {
                objectName: "depotsTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.minimumHeight: 48
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                text: L10n.depotsTitle
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        // The wide layout.
        ColumnLayout {
            objectName: "depotsWide"
            visible: root.wide
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 12
            Layout.bottomMargin: 24
            spacing: 0

            TvDeskHeader {
                Layout.fillWidth: true
                subtitle: L10n.depotsSubtitle
                StockFilledButton {
                    objectName: "depotAddWide"
                    iconName: "add"
                    label: L10n.depotAdd
                    onClicked: root.askName("", "")
                }
            }
            TvStatRow {
                Layout.fillWidth: true
                TvStatCard {
                    objectName: "depotStatCount"
                    icon: "warehouse"
                    label: L10n.depotsTitle
                    value: String(depots.depotCount)
                }
                TvStatCard {
                    objectName: "depotStatProducts"
                    icon: "inventory_2"
                    label: L10n.deskProductsInStock
                    value: depots.productsText
                    accentColor: "#168580"
                }
                TvStatCard {
                    objectName: "depotStatValue"
                    icon: "account_balance_wallet"
                    label: L10n.stockValue
                    value: depots.stockValueText
                    accentColor: "#24864C"
                }
            }
            TvDeskTable {
                id: table
                objectName: "depotsTable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                rowHeight: 56
                columns: [
                    { "title": L10n.depotName, "flex": 5 },
                    { "title": L10n.productsLabel, "flex": 2, "end": true },
                    { "title": L10n.stockValue, "flex": 3, "end": true }
                ]
                rows: root.tableRows(depots.rows)
                rowTapAction: index => root.act(depots.rows[index], "rename")
                // Built by the table's loaders in the kit, in this file's context.
                // qmllint disable unqualified
                trailing: Component {
                    DepotMenu {
                        property int rowIndex: -1
                        depot: rowIndex >= 0 && rowIndex < depots.rows.length ? depots.rows[rowIndex] : ({})
                        onChosen: entry => root.act(depot, entry)
                    }
                }
                empty: Component {
                    ColumnLayout {
                        spacing: 8
                        TvIconTile {
                            Layout.alignment: Qt.AlignHCenter
                            icon: "warehouse"
                            size: 56
                        }
                        TextActionButton {
                            objectName: "depotAddEmpty"
                            Layout.alignment: Qt.AlignHCenter
                            iconName: "add"
                            label: L10n.depotAdd
                            onClicked: root.askName("", "")
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }

        // The narrow layout.
        Flickable {
            id: scroller
            objectName: "depotsNarrow"
            visible: !root.wide
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: cards.implicitHeight + 104
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            TvStaggeredColumn {
                id: cards
                width: Math.min(720, scroller.width - 32)
                x: (scroller.width - width) / 2
                y: 8
                spacing: 12

                TvText {
                    text: L10n.depotsSubtitle
                    textStyle: TvThemeX.text.bodyMedium
                    color: TvThemeX.tv.muted
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                }
                // One card per depot, in the order of the list.
                Column {
                    spacing: 12
                    Repeater {
                        model: root.wide ? [] : depots.rows
                        DepotCard {
                            id: card
                            required property var modelData
                            width: parent ? parent.width : 0
                            depot: modelData
                            onChosen: entry => root.act(card.modelData, entry)
                        }
                    }
                }
            }
        }
    }

    // The table's name and value cells, given their row; built by the table's loaders in the kit.
    // qmllint disable unqualified
    Component {
        id: nameCell
        Item {
            id: nameBox
            property int row: -1
            readonly property var depot: row >= 0 && row < depots.rows.length ? depots.rows[row] : ({})
            implicitWidth: nameView.implicitWidth
            implicitHeight: nameView.implicitHeight
            DepotName {
                id: nameView
                anchors.fill: parent
                name: nameBox.depot.name || ""
                isDefault: nameBox.depot.isDefault === true
            }
        }
    }
    Component {
        id: valueCell
        Item {
            id: valueBox
            property int row: -1
            implicitWidth: value.implicitWidth
            implicitHeight: value.implicitHeight
            TvText {
                id: value
                anchors.fill: parent
                text: valueBox.row >= 0 && valueBox.row < depots.rows.length ? depots.rows[valueBox.row].valueText : ""
                weight: 700
                horizontalAlignment: Text.AlignRight
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
    // qmllint enable unqualified

    StockFab {
        objectName: "depotAddFab"
        visible: !root.wide
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        x: L10n.rightToLeft ? 16 : root.width - width - 16
        iconName: "add"
        label: L10n.depotAdd
        onClicked: root.askName("", "")
    }

    DepotNameDialog {
        id: nameDialog
        parent: Overlay.overlay
        onNamed: (depotId, confirmed, text) => {
            if (depotId.length > 0)
                depots.rename(depotId, confirmed, text)
            else
                depots.add(confirmed, text)
        }
    }
}
