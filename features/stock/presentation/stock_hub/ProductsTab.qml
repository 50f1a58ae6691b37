import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// Delegates reach the ids of this file, which qmllint of this Qt version does not follow.
// qmllint disable unqualified

// The stock page's products: the search field with scan (and the counters on a wide window),
// the depot, stock and category chips, the products as tiles or, on a wide window, as a table,
// and in selection mode the bar of the four bulk actions.
Item {
    id: root
    objectName: "productsTab"

    property bool expanded: false
    property bool shown: true

    ProductsTabState {
        id: tabState
        objectName: "productsTabState"
        services: App.services
        language: L10n.localeCode
        shown: root.shown
    }

    Component.onDestruction: tabState.shown = false

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true

        // The top bar. Anchored rather than laid out: the counters appear with the window's
        // width, and a row layout would keep them at no width until the next resize.
        Item {
            visible: !tabState.selecting
            Layout.fillWidth: true
            Layout.topMargin: 12
            implicitHeight: 48

            ScanSearchField {
                objectName: "stockSearch"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: stats.visible ? stats.left : selectButton.left
                anchors.rightMargin: stats.visible ? 16 : 4
                anchors.verticalCenter: parent.verticalCenter
                denseHeight: 44
                clearOnSubmit: false
                initialText: tabState.searchText
                onChanged: text => tabState.searchText = text
                onCode: code => tabState.onCode(code)
            }
            StockStats {
                id: stats
                visible: root.expanded
                anchors.right: selectButton.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                tab: tabState
            }
            ToolButton {
                id: selectButton
                objectName: "selectProducts"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 48
                implicitHeight: 48
                ToolTip.visible: hovered
                ToolTip.text: L10n.selectProducts
                Accessible.name: L10n.selectProducts
                onClicked: tabState.startSelecting()
                contentItem: TvIcon {
                    name: "checklist"
                    color: TvThemeX.colors.onSurfaceVariant
                }
            }
        }
        RowLayout {
            visible: tabState.selecting
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.preferredHeight: 56
            spacing: 8

            ToolButton {
                objectName: "endSelection"
                implicitWidth: 48
                implicitHeight: 48
                ToolTip.visible: hovered
                ToolTip.text: L10n.cancel
                Accessible.name: L10n.cancel
                onClicked: tabState.endSelecting()
                contentItem: TvIcon {
                    name: "close"
                    color: TvThemeX.colors.onSurface
                }
            }
            TvText {
                objectName: "selectedCount"
                Layout.fillWidth: true
                text: L10n.messages.selectedCount(tabState.selectedCount)
                textStyle: TvThemeX.text.titleMedium
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            TextActionButton {
                objectName: "selectAll"
                label: tabState.allSelected ? L10n.selectNone : L10n.selectAll
                onClicked: tabState.selectAllOrNone()
            }
        }

        // The filter chips.
        Flickable {
            id: chipsFlick
            Layout.fillWidth: true
            implicitHeight: 52
            contentWidth: Math.max(width, chips.implicitWidth + 32)
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Row {
                id: chips
                x: L10n.rightToLeft ? chipsFlick.contentWidth - width - 16 : 16
                y: 8
                spacing: 8

                StockChip {
                    id: depotChip
                    objectName: "depotFilter"
                    visible: tabState.showsDepotFilter
                    iconName: "warehouse"
                    label: tabState.depotLabel + "  ▾"
                    on: tabState.depotId !== null && tabState.depotId !== undefined
                    onClicked: depotMenu.open()
                    Menu {
                        id: depotMenu
                        y: depotChip.height
                        MenuItem {
                            text: L10n.allDepots
                            checkable: true
                            checked: tabState.depotId === null || tabState.depotId === undefined
                            onTriggered: tabState.depotId = null
                        }
                        Repeater {
                            model: tabState.depots
                            MenuItem {
                                id: depotEntry
                                required property var modelData
                                text: depotEntry.modelData.name
                                checkable: true
                                checked: tabState.depotId === depotEntry.modelData.id
                                onTriggered: tabState.depotId = depotEntry.modelData.id
                            }
                        }
                    }
                }
                ChipDivider {
                    visible: tabState.showsDepotFilter
                }
                StockChip {
                    objectName: "chipOut"
                    label: L10n.outOfStock
                    on: tabState.stockFilter === "out"
                    onClicked: tabState.setStockChip("out", !on)
                }
                StockChip {
                    objectName: "chipLow"
                    label: L10n.alertLowStock
                    on: tabState.stockFilter === "low"
                    onClicked: tabState.setStockChip("low", !on)
                }
                ChipDivider {}
                StockChip {
                    objectName: "chipAllCategories"
                    label: L10n.allCategories
                    on: tabState.categoryId === null || tabState.categoryId === undefined
                    onClicked: tabState.categoryId = null
                }
                Repeater {
                    model: tabState.categories
                    StockChip {
                        id: categoryChip
                        required property var modelData
                        label: categoryChip.modelData.name
                        on: tabState.categoryId === categoryChip.modelData.id
                        onClicked: tabState.categoryId = categoryChip.modelData.id
                    }
                }
                StockChip {
                    objectName: "chipManageCategories"
                    iconName: "tune"
                    label: L10n.categoriesManage
                    onClicked: App.router.push("/categories")
                }
            }
        }

        // The body.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TvSkeleton {
                anchors.fill: parent
                visible: tabState.status === "loading"
                rows: 8
            }
            TvText {
                anchors.centerIn: parent
                visible: tabState.status === "failed"
                text: L10n.errorUnknown
                textStyle: TvThemeX.text.bodyLarge
                color: TvThemeX.tv.muted
            }
            Flickable {
                anchors.fill: parent
                visible: tabState.status === "empty"
                contentHeight: Math.max(height, empty.implicitHeight)
                TvEmptyState {
                    id: empty
                    width: parent.width
                    height: Math.max(implicitHeight, parent.height)
                    icon: tabState.filtered ? "search_off" : "inventory_2"
                    title: tabState.filtered ? L10n.noResultsTitle : L10n.noProductsTitle
                    body: tabState.filtered ? L10n.noResultsBody : L10n.noProductsBody
                    action: tabState.filtered ? null : addProduct
                }
                Component {
                    id: addProduct
                    StockFilledButton {
                        iconName: "add"
                        label: L10n.actionAddProduct
                        onClicked: App.router.push("/product/new")
                    }
                }
            }

            Loader {
                anchors.fill: parent
                anchors.topMargin: 8
                active: tabState.status === "ready" && root.expanded
                visible: active
                sourceComponent: Component {
                    ProductTable {
                        id: desk
                        tab: tabState
                        Connections {
                            target: desk.list
                            function onContentYChanged() {
                                root.paged(desk.list)
                            }
                        }
                    }
                }
            }
            ListView {
                id: list
                objectName: "productsList"
                anchors.fill: parent
                visible: tabState.status === "ready" && !root.expanded
                clip: true
                model: root.expanded ? null : tabState.rows
                reuseItems: true
                ScrollBar.vertical: ScrollBar {}
                onContentYChanged: root.paged(list)
                footer: Item {
                    width: list.width
                    height: 96
                }
                delegate: Column {
                    id: entry
                    required property var row
                    required property string productId
                    required property int index
                    width: list.width
                    Rectangle {
                        visible: entry.index > 0
                        x: L10n.rightToLeft ? 0 : 76
                        width: parent.width - 76
                        height: 1
                        color: TvThemeX.tv.line
                    }
                    ProductTile {
                        width: parent.width
                        row: entry.row
                        productId: entry.productId
                        tab: tabState
                    }
                }
            }
        }

        // The selection bar.
        Rectangle {
            visible: tabState.selecting
            Layout.fillWidth: true
            implicitHeight: actions.implicitHeight + 24
            color: TvThemeX.colors.surface
            RowLayout {
                id: actions
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8
                TvActionTile {
                    objectName: "actionLabels"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    icon: "qr_code_2"
                    label: L10n.printLabels
                    tapAction: tabState.selectedCount > 0 ? (() => tabState.labels()) : null
                }
                TvActionTile {
                    objectName: "actionCategory"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    icon: "label"
                    label: L10n.changeCategory
                    tapAction: tabState.selectedCount > 0 ? (() => tabState.changeCategory()) : null
                }
                TvActionTile {
                    objectName: "actionBulkEdit"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    icon: "edit_note"
                    label: L10n.bulkEdit
                    tapAction: tabState.selectedCount > 0 ? (() => tabState.bulkEdit()) : null
                }
                TvActionTile {
                    objectName: "actionDelete"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    icon: "delete"
                    label: L10n.delete_
                    danger: true
                    tapAction: tabState.selectedCount > 0 ? (() => tabState.deleteSelected()) : null
                }
            }
        }
    }

    // Near the end of a list, the next 200 rows.
    function paged(view) {
        tabState.scrolled(Math.max(0, view.contentHeight - view.height - view.contentY))
    }

    component ChipDivider: Rectangle {
        width: 1
        height: 24
        y: 6
        color: TvThemeX.tv.line
    }

    TvNotices {
        id: notices
        replaces: true
        fallbackTone: "done"
    }

    Connections {
        target: tabState
        function onNotice(notice) {
            notices.show(notice)
        }
        function onOpenLocation(location) {
            App.router.push(location)
        }
        function onLabelsWanted(requests) {
            labelSheets.showLabelsSheet(root, requests)
        }
        function onPermissionWanted(permission) {
            permissionCheck.active = true
            const check = permissionCheck.item as PermissionCheck
            check.requirePermission(root, permission).then(allowed => tabState.answerPermission(allowed))
        }
        function onPromptWanted(kind, params) {
            if (kind === "number")
                numberDialog.ask(params)
            else if (kind === "deleteProducts")
                deleteDialog.ask(params.count)
            else if (kind === "category")
                categorySheet.ask(tabState.categories)
            else if (kind === "bulkEdit")
                bulkSheet.ask(params.count)
            else
                tabState.answerPrompt(null)
        }
    }

    Loader {
        id: permissionCheck
        active: false
        sourceComponent: Component {
            PermissionCheck {}
        }
    }
    LabelSheets {
        id: labelSheets
    }
    QuickNumberDialog {
        id: numberDialog
        parent: Overlay.overlay
        onAnswer: text => tabState.answerPrompt(text)
    }
    DeleteProductsDialog {
        id: deleteDialog
        parent: Overlay.overlay
        onAnswer: yes => tabState.answerPrompt(yes)
    }
    CategoryChoiceSheet {
        id: categorySheet
        onAnswer: choice => tabState.answerPrompt(choice)
    }
    BulkEditSheet {
        id: bulkSheet
        onAnswer: fields => tabState.answerPrompt(fields)
    }
}
