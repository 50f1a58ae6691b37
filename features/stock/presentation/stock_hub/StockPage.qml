import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The stock section ("/stock"): the catalogue and the stock documents under four tabs, the
// buttons that add a product or a slip, the product file menu and the way to the warehouses.
Item {
    id: root
    objectName: "stockPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property bool expanded: TvBreakpoint.of(width) === TvBreakpoint.expanded

    StockPageState {
        id: hub
        services: App.services
        expanded: root.expanded
        tab: tabBar.currentIndex
    }

    // Asks for a document type and opens the new document's form.
    function showNewDocumentSheet() {
        newDocumentSheet.open()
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
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Layout.topMargin: 8
            Layout.minimumHeight: 56
            spacing: 4

            TvText {
                objectName: "stockTitle"
                Layout.fillWidth: true
                text: L10n.navStock
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            StockFilledButton {
                objectName: "stockAddProduct"
                visible: hub.titleAddsProduct
                Layout.rightMargin: 4
                iconName: "add"
                label: L10n.actionAddProduct
                onClicked: App.router.push("/product/new")
            }
            ProductTransferMenu {
                state: hub.transferMenu
            }
            ToolButton {
                objectName: "stockDepots"
                implicitWidth: 48
                implicitHeight: 48
                ToolTip.visible: hovered
                ToolTip.text: L10n.depotsTitle
                Accessible.name: L10n.depotsTitle
                onClicked: App.router.push("/depots")
                contentItem: TvIcon {
                    name: "warehouse"
                    color: TvThemeX.colors.onSurfaceVariant
                }
            }
        }

        // Centred when there is room, scrolling sideways when not.
        TabBar {
            id: tabBar
            objectName: "stockTabs"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: root.width
            background: Rectangle {
                color: "transparent"
            }
            Repeater {
                model: [L10n.productsLabel, L10n.categoriesLabel, L10n.tabOptions, L10n.tabDocuments]
                TabButton {
                    id: tabButton
                    required property string modelData
                    required property int index
                    objectName: "stockTab" + index
                    width: implicitWidth
                    implicitHeight: 48
                    leftPadding: 20
                    rightPadding: 20
                    Accessible.name: modelData
                    contentItem: TvText {
                        text: tabButton.modelData
                        textStyle: TvThemeX.text.labelLarge
                        weight: 600
                        color: tabButton.checked ? TvThemeX.colors.primary : TvThemeX.colors.onSurfaceVariant
                        horizontalAlignment: Text.AlignHCenter
                        maximumLineCount: 1
                    }
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: TvThemeX.tv.line
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabBar.currentIndex

            ProductsTab {
                expanded: root.expanded
                shown: tabBar.currentIndex === 0
            }
            EmbeddedPage {
                pageName: "CategoriesPage"
                wanted: tabBar.currentIndex === 1
            }
            EmbeddedPage {
                pageName: "OptionGroupsPage"
                wanted: tabBar.currentIndex === 2
            }
            DocumentsTab {}
        }
    }

    // A page of its own route shown as a tab, without its own title bar; made on first visit.
    component EmbeddedPage: Item {
        id: embedded
        property string pageName
        property bool wanted: false
        Loader {
            id: loader
            anchors.fill: parent
        }
        onWantedChanged: {
            if (wanted && loader.status === Loader.Null)
                loader.setSource(App.pageUrl(embedded.pageName), {
                    "page": embedded.pageName,
                    "path": "/stock",
                    "arguments": { "asPage": false }
                })
        }
    }

    StockFab {
        id: fab
        objectName: hub.fab === "document" ? "fabDocument" : "fabProduct"
        visible: hub.fab.length > 0
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        x: L10n.rightToLeft ? 16 : root.width - width - 16
        iconName: "add"
        label: hub.fab === "document" ? L10n.newDocument : L10n.addProduct
        onClicked: {
            if (hub.fab === "document")
                root.showNewDocumentSheet()
            else
                App.router.push("/product/new")
        }
    }

    NewDocumentSheet {
        id: newDocumentSheet
        choices: hub.newDocumentChoices
        onChosen: type => App.router.push(hub.newDocumentRoute(type))
    }
}
