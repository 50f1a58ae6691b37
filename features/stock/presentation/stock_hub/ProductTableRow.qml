import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// Delegates reach the ids of this file, which qmllint of this Qt version does not follow.
// qmllint disable unqualified

// One row of the desktop product table: the check box in selection mode, the photo, the cells
// of the shown columns (price and stock editable in place) and the row menu.
Rectangle {
    id: root

    required property string productId
    required property var row
    required property string name
    required property string category
    required property string price
    required property string tax
    required property string code
    required property bool canCorrect
    required property int index
    property ProductsTabState tab: null
    property ProductTableState table: null
    // Column name -> width.
    property var widths: ({})

    readonly property bool selecting: root.tab ? root.tab.selecting : false
    readonly property bool selected: root.selecting && root.tab.selectedCount >= 0 && root.tab.isSelected(root.productId)
    readonly property int rowHeight: root.table ? root.table.rowHeight : 50

    objectName: "tableRow_" + productId
    width: ListView.view ? ListView.view.width : 0
    height: root.rowHeight + 1
    color: root.selected ? Qt.rgba(TvThemeX.colors.primaryContainer.r, TvThemeX.colors.primaryContainer.g, TvThemeX.colors.primaryContainer.b, 0.6) : hover.hovered ? (TvThemeX.dark ? Qt.rgba(1, 1, 1, 0.04) : "#F0F5FC") : "transparent"

    function open() {
        App.router.push(root.tab.productRoute(root.productId))
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: {
            if (root.selecting)
                root.tab.toggle(root.productId)
            else
                root.open()
        }
        onLongPressed: {
            if (!root.selecting)
                root.tab.toggle(root.productId)
        }
    }
    Rectangle {
        visible: root.index > 0
        width: parent.width
        height: 1
        color: TvDesk.line
    }

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 1
        spacing: 0
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true

        Item {
            visible: root.selecting
            Layout.preferredWidth: 40
            Layout.fillHeight: true
            CheckBox {
                anchors.centerIn: parent
                checked: root.selected
                onToggled: root.tab.toggle(root.productId)
            }
        }
        Item {
            Layout.preferredWidth: 64
            Layout.fillHeight: true
            ProductAvatar {
                anchors.centerIn: parent
                name: root.name
                imagePath: root.row.imagePath
                size: root.table ? root.table.photoSize : 40
                product: root.row
            }
        }
        Repeater {
            model: root.table ? root.table.shownColumns : []
            Item {
                id: cell
                required property string modelData
                Layout.preferredWidth: root.widths[cell.modelData] || 0
                Layout.fillHeight: true
                clip: true

                TvText {
                    visible: cell.modelData !== "price" && cell.modelData !== "stock"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: cell.modelData === "name" ? root.name : cell.modelData === "category" ? root.category : cell.modelData === "tax" ? root.tax : root.code
                    textStyle: cell.modelData === "name" ? TvThemeX.text.titleSmall : cell.modelData === "code" ? TvThemeX.text.bodySmall : TvThemeX.text.bodyMedium
                    weight: cell.modelData === "name" ? 600 : 400
                    color: cell.modelData === "category" ? TvThemeX.tv.muted : TvThemeX.colors.onSurface
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                StockEditableCell {
                    visible: cell.modelData === "price"
                    objectName: "priceCell"
                    x: L10n.rightToLeft ? parent.width - width - 4 : 4
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - 8)
                    tooltip: L10n.quickPrice
                    editable: !root.selecting
                    onEdit: root.tab.editPrice(root.productId)
                    TvText {
                        text: root.price
                        textStyle: TvThemeX.text.bodyMedium
                        weight: 700
                        maximumLineCount: 1
                    }
                }
                StockEditableCell {
                    visible: cell.modelData === "stock"
                    objectName: "stockCell"
                    x: L10n.rightToLeft ? parent.width - width - 4 : 4
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - 8)
                    tooltip: L10n.quickStock
                    editable: !root.selecting && root.canCorrect
                    onEdit: root.tab.correctStock(root.productId)
                    StockQtyBadge {
                        row: root.row
                    }
                }
            }
        }
        Item {
            Layout.preferredWidth: 48
            Layout.fillHeight: true
            ToolButton {
                id: menuButton
                objectName: "rowMenu"
                visible: !root.selecting
                anchors.centerIn: parent
                implicitWidth: 40
                implicitHeight: 40
                ToolTip.visible: hovered
                ToolTip.text: L10n.showMenu
                Accessible.name: L10n.showMenu
                onClicked: rowMenu.open()
                contentItem: TvIcon {
                    name: "more_vert"
                    size: 20
                    color: TvThemeX.tv.muted
                }
                Menu {
                    id: rowMenu
                    y: menuButton.height
                    x: L10n.rightToLeft ? 0 : menuButton.width - width
                    Repeater {
                        model: rowMenu.visible && root.table ? root.table.rowMenu(root.productId) : []
                        MenuItem {
                            id: entry
                            required property string modelData
                            implicitHeight: 48
                            text: entry.modelData === "open" ? L10n.orderOpen : entry.modelData === "edit" ? L10n.bulkEdit : entry.modelData === "price" ? L10n.quickPrice : L10n.quickStock
                            onTriggered: {
                                if (entry.modelData === "open")
                                    root.open()
                                else if (entry.modelData === "edit")
                                    App.router.push(root.tab.productEditRoute(root.productId))
                                else if (entry.modelData === "price")
                                    root.tab.editPrice(root.productId)
                                else
                                    root.tab.correctStock(root.productId)
                            }
                        }
                    }
                }
            }
        }
    }
}
