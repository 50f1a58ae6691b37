import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// One product ("/product/:id"), read only: its identity and prices, its stock per depot or its
// variants, its lots, its figures and its history; the buttons lead to its form, its labels and
// new stock documents.
Item {
    id: root
    objectName: "productDetailPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property bool wide: TvBreakpoint.of(width) === TvBreakpoint.expanded

    ProductDetailPageState {
        id: detail
        services: App.services
        productId: root.arguments.productId || ""
        language: L10n.localeCode
    }

    // The product's label, or one per variant.
    function printLabels() {
        labelSheets.showLabelsSheet(root, detail.labels())
    }

    LabelSheets {
        id: labelSheets
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The app bar: back and the product's name.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 16
            Layout.topMargin: 8
            spacing: 4
            ToolButton {
                objectName: "pageBack"
                visible: App.router.canPop()
                implicitWidth: 48
                implicitHeight: 48
                Accessible.name: L10n.back
                onClicked: App.router.pop()
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
                    size: 24
                    color: TvThemeX.colors.onSurface
                }
            }
            TvText {
                objectName: "productDetailTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.minimumHeight: 48
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                text: detail.status === "ready" ? detail.name : ""
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TvSkeleton {
                anchors.fill: parent
                visible: detail.status === "loading"
                rows: 8
            }
            TvText {
                anchors.centerIn: parent
                visible: detail.status === "failed" || detail.status === "missing"
                text: detail.status === "failed" ? L10n.errorUnknown : L10n.noResultsTitle
                textStyle: TvThemeX.text.bodyLarge
                color: TvThemeX.tv.muted
            }

            Flickable {
                id: scroller
                anchors.fill: parent
                visible: detail.status === "ready"
                contentWidth: width
                contentHeight: body.implicitHeight + 32
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                GridLayout {
                    id: body
                    width: Math.min(1100, scroller.width - 32)
                    x: (scroller.width - width) / 2
                    y: 16
                    columns: root.wide ? 2 : 1
                    columnSpacing: 16
                    rowSpacing: 16

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        spacing: 16

                        // The header card.
                        TvCard {
                            objectName: "productHeader"
                            Layout.fillWidth: true
                            implicitHeight: header.implicitHeight + 32
                            ColumnLayout {
                                id: header
                                x: 16
                                y: 16
                                width: parent.width - 32
                                spacing: 12
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 16
                                    ProductAvatar {
                                        objectName: "productAvatar"
                                        Layout.alignment: Qt.AlignTop
                                        name: detail.name
                                        imagePath: detail.imagePath.length > 0 ? detail.imagePath : null
                                        product: detail.product
                                        size: 88
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 4
                                        TvText {
                                            Layout.fillWidth: true
                                            horizontalAlignment: Text.AlignLeft
                                            text: detail.name
                                            textStyle: TvThemeX.text.titleLarge
                                            weight: 700
                                            wrapMode: Text.Wrap
                                        }
                                        TvText {
                                            Layout.fillWidth: true
                                            visible: detail.variantLine.length > 0
                                            horizontalAlignment: Text.AlignLeft
                                            text: detail.variantLine
                                            textStyle: TvThemeX.text.bodyMedium
                                            color: TvThemeX.colors.primary
                                        }
                                        TvText {
                                            objectName: "productPrice"
                                            Layout.fillWidth: true
                                            horizontalAlignment: Text.AlignLeft
                                            text: detail.priceText
                                            textStyle: TvThemeX.text.headlineSmall
                                            weight: 700
                                            color: TvThemeX.colors.primary
                                        }
                                        Flow {
                                            Layout.fillWidth: true
                                            spacing: 6
                                            DetailPill {
                                                iconName: "sell"
                                                text: detail.categoryName
                                                ground: TvThemeX.colors.surface
                                            }
                                            DetailPill {
                                                objectName: "stockPill"
                                                visible: detail.stockText.length > 0
                                                iconName: "inventory_2"
                                                text: detail.stockText
                                                tint: detail.low ? TvThemeX.tv.danger : "transparent"
                                                ground: TvThemeX.colors.surface
                                            }
                                        }
                                    }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    visible: detail.barcode.length > 0
                                    spacing: 6
                                    TvIcon {
                                        name: "qr_code_scanner"
                                        size: 16
                                        color: TvThemeX.tv.muted
                                    }
                                    TvText {
                                        objectName: "productBarcode"
                                        Layout.fillWidth: true
                                        // The code reads left to right beside its icon.
                                        horizontalAlignment: L10n.rightToLeft ? Text.AlignRight : Text.AlignLeft
                                        text: detail.barcode
                                        textStyle: TvThemeX.text.bodyMedium
                                        color: TvThemeX.tv.muted
                                        LayoutMirroring.enabled: false
                                    }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 12
                                    Button {
                                        id: editButton
                                        objectName: "editProduct"
                                        Layout.fillWidth: true
                                        Layout.preferredWidth: 1
                                        implicitHeight: 48
                                        Accessible.name: L10n.edit
                                        onClicked: App.router.push(detail.editTarget)
                                        background: Rectangle {
                                            radius: 24
                                            color: editButton.down ? Qt.darker(TvThemeX.colors.secondaryContainer, 1.05) : TvThemeX.colors.secondaryContainer
                                        }
                                        contentItem: Row {
                                            spacing: 8
                                            leftPadding: Math.max(0, (editButton.availableWidth - implicitWidth) / 2)
                                            TvIcon {
                                                anchors.verticalCenter: parent.verticalCenter
                                                name: "edit"
                                                size: 20
                                                color: TvThemeX.colors.onSecondaryContainer
                                            }
                                            TvText {
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: L10n.edit
                                                textStyle: TvThemeX.text.labelLarge
                                                weight: 600
                                                color: TvThemeX.colors.onSecondaryContainer
                                            }
                                        }
                                    }
                                    OutlinedAction {
                                        objectName: "printLabels"
                                        iconName: "qr_code_2"
                                        label: L10n.printLabels
                                        onClicked: root.printLabels()
                                    }
                                }
                            }
                        }

                        // The stock card, for a product without variants.
                        TvCard {
                            objectName: "stockCard"
                            Layout.fillWidth: true
                            visible: !detail.hasVariants
                            implicitHeight: stock.implicitHeight + 32
                            ColumnLayout {
                                id: stock
                                x: 16
                                y: 16
                                width: parent.width - 32
                                spacing: 10
                                TvText {
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignLeft
                                    text: L10n.stockByDepot
                                    textStyle: TvThemeX.text.titleMedium
                                    weight: 700
                                }
                                Repeater {
                                    model: detail.levels
                                    StockFactRow {
                                        required property var modelData
                                        Layout.fillWidth: true
                                        label: modelData.name
                                        badge: modelData.isDefault ? L10n.depotDefault : ""
                                        value: modelData.qty
                                    }
                                }
                                Rectangle {
                                    Layout.fillWidth: true
                                    implicitHeight: 1
                                    color: TvThemeX.tv.line
                                }
                                StockFactRow {
                                    objectName: "totalStock"
                                    Layout.fillWidth: true
                                    label: L10n.totalStock
                                    value: detail.totalText
                                    emphasis: true
                                }
                                StockFactRow {
                                    Layout.fillWidth: true
                                    label: L10n.stockValue
                                    value: detail.valueText
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    Layout.topMargin: 4
                                    spacing: 12
                                    OutlinedAction {
                                        objectName: "moveEntry"
                                        iconName: "move_to_inbox"
                                        label: L10n.moveEntry
                                        onClicked: App.router.push(detail.entryRoute)
                                    }
                                    OutlinedAction {
                                        objectName: "moveExit"
                                        iconName: "unarchive"
                                        label: L10n.moveExit
                                        onClicked: App.router.push(detail.exitRoute)
                                    }
                                }
                            }
                        }

                        // The variants card, in place of the stock card.
                        TvCard {
                            objectName: "variantsCard"
                            Layout.fillWidth: true
                            visible: detail.hasVariants
                            implicitHeight: variantsColumn.implicitHeight + 32
                            ColumnLayout {
                                id: variantsColumn
                                x: 16
                                y: 16
                                width: parent.width - 32
                                spacing: 4
                                TvText {
                                    Layout.fillWidth: true
                                    Layout.bottomMargin: 4
                                    horizontalAlignment: Text.AlignLeft
                                    text: L10n.messages.variantsCount(detail.variants.length)
                                    textStyle: TvThemeX.text.titleMedium
                                    weight: 700
                                }
                                Repeater {
                                    model: detail.variants
                                    ItemDelegate {
                                        id: variantRow
                                        required property var modelData
                                        objectName: "variantRow"
                                        Layout.fillWidth: true
                                        implicitHeight: 56
                                        leftPadding: 4
                                        rightPadding: 4
                                        onClicked: App.router.push(modelData.route)
                                        background: Rectangle {
                                            radius: 8
                                            color: variantRow.hovered || variantRow.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
                                        }
                                        contentItem: RowLayout {
                                            spacing: 12
                                            ColumnLayout {
                                                Layout.fillWidth: true
                                                spacing: 2
                                                TvText {
                                                    Layout.fillWidth: true
                                                    horizontalAlignment: Text.AlignLeft
                                                    text: variantRow.modelData.title
                                                    textStyle: TvThemeX.text.bodyLarge
                                                    weight: 600
                                                    elide: Text.ElideRight
                                                }
                                                TvText {
                                                    Layout.fillWidth: true
                                                    horizontalAlignment: Text.AlignLeft
                                                    text: variantRow.modelData.subtitle
                                                    textStyle: TvThemeX.text.bodySmall
                                                    weight: 700
                                                    color: TvThemeX.tv.muted
                                                    elide: Text.ElideRight
                                                }
                                            }
                                            StockQtyBadge {
                                                objectName: "variantStock"
                                                row: variantRow.modelData.row
                                            }
                                        }
                                    }
                                }
                            }
                        }

                        // The lots card, for a product that tracks lots.
                        TvCard {
                            objectName: "lotsCard"
                            Layout.fillWidth: true
                            visible: detail.tracksLots
                            implicitHeight: lotsColumn.implicitHeight + 32
                            ColumnLayout {
                                id: lotsColumn
                                x: 16
                                y: 16
                                width: parent.width - 32
                                spacing: 8
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    TvIcon {
                                        name: "layers"
                                        size: 20
                                        color: TvThemeX.colors.primary
                                    }
                                    TvText {
                                        Layout.fillWidth: true
                                        horizontalAlignment: Text.AlignLeft
                                        text: L10n.lotsTitle
                                        textStyle: TvThemeX.text.titleMedium
                                        weight: 700
                                    }
                                }
                                TvText {
                                    Layout.fillWidth: true
                                    visible: detail.lots.length === 0
                                    horizontalAlignment: Text.AlignLeft
                                    text: L10n.lotsEmpty
                                    color: TvThemeX.tv.muted
                                }
                                Repeater {
                                    model: detail.lots
                                    RowLayout {
                                        id: lotRow
                                        required property var modelData
                                        Layout.fillWidth: true
                                        spacing: 12
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 4
                                            TvText {
                                                Layout.fillWidth: true
                                                horizontalAlignment: Text.AlignLeft
                                                text: lotRow.modelData.number
                                                textStyle: TvThemeX.text.bodyLarge
                                                weight: 600
                                                LayoutMirroring.enabled: false
                                            }
                                            DetailPill {
                                                visible: lotRow.modelData.expiry.length > 0
                                                iconName: "event"
                                                text: lotRow.modelData.expiry
                                                tint: lotRow.modelData.state === "expired" ? TvThemeX.tv.danger : lotRow.modelData.state === "soon" ? TvThemeX.tv.warning : "transparent"
                                                ground: TvThemeX.colors.surface
                                            }
                                        }
                                        TvText {
                                            text: lotRow.modelData.qty
                                            textStyle: TvThemeX.text.bodyLarge
                                            weight: 700
                                        }
                                    }
                                }
                            }
                        }

                        // The details card.
                        TvCard {
                            objectName: "detailsCard"
                            Layout.fillWidth: true
                            implicitHeight: detailsColumn.implicitHeight + 32
                            ColumnLayout {
                                id: detailsColumn
                                x: 16
                                y: 16
                                width: parent.width - 32
                                spacing: 10
                                Repeater {
                                    model: detail.details
                                    StockFactRow {
                                        required property var modelData
                                        Layout.fillWidth: true
                                        label: modelData.label
                                        value: modelData.value
                                        badge: modelData.tag
                                    }
                                }
                            }
                        }
                    }

                    // The history card.
                    TvCard {
                        objectName: "historyCard"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        implicitHeight: historyColumn.implicitHeight + 32
                        ColumnLayout {
                            id: historyColumn
                            x: 16
                            y: 16
                            width: parent.width - 32
                            spacing: 2
                            TvText {
                                Layout.fillWidth: true
                                Layout.bottomMargin: 6
                                horizontalAlignment: Text.AlignLeft
                                text: L10n.history
                                textStyle: TvThemeX.text.titleMedium
                                weight: 700
                            }
                            TvText {
                                Layout.fillWidth: true
                                visible: detail.history.length === 0 && detail.page === 0
                                horizontalAlignment: Text.AlignLeft
                                text: L10n.noMovements
                                color: TvThemeX.tv.muted
                            }
                            Repeater {
                                model: detail.history
                                MovementTile {
                                    required property var modelData
                                    movement: modelData
                                }
                            }
                            RowLayout {
                                objectName: "historyPaging"
                                Layout.fillWidth: true
                                Layout.topMargin: 6
                                visible: detail.showsPaging
                                ToolButton {
                                    objectName: "historyPrevious"
                                    enabled: detail.canPrevious
                                    implicitHeight: 44
                                    onClicked: detail.previousPage()
                                    contentItem: Row {
                                        spacing: 2
                                        opacity: parent.enabled ? 1 : 0.4
                                        TvIcon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: L10n.rightToLeft ? "chevron_right" : "chevron_left"
                                            size: 20
                                            color: TvThemeX.colors.primary
                                        }
                                        TvText {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: L10n.previous
                                            textStyle: TvThemeX.text.labelLarge
                                            color: TvThemeX.colors.primary
                                        }
                                    }
                                }
                                TvText {
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignHCenter
                                    text: detail.range
                                    textStyle: TvThemeX.text.bodySmall
                                    color: TvThemeX.tv.muted
                                    LayoutMirroring.enabled: false
                                }
                                ToolButton {
                                    objectName: "historyNext"
                                    enabled: detail.canNext
                                    implicitHeight: 44
                                    onClicked: detail.nextPage()
                                    contentItem: Row {
                                        spacing: 2
                                        opacity: parent.enabled ? 1 : 0.4
                                        TvText {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: L10n.next
                                            textStyle: TvThemeX.text.labelLarge
                                            color: TvThemeX.colors.primary
                                        }
                                        TvIcon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: L10n.rightToLeft ? "chevron_left" : "chevron_right"
                                            size: 20
                                            color: TvThemeX.colors.primary
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
