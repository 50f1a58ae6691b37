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

// The sales history: the search (a ticket number typed or scanned opens its ticket), the
// status, customer and seller chips, then the sales newest first in day bands with each day's
// takings. Rows come 30 at a time as the list is scrolled.
Item {
    id: root
    objectName: "salesPage"

    property string page
    property string path
    property var arguments: ({})

    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    SalesPageState {
        id: sales
        objectName: "salesState"
        services: App.services
        language: L10n.localeCode
        onNavigate: location => App.router.push(location)
        onProblem: text => TvMessenger.problem(text)
        onSellersReady: names => {
            root.sellerNames = names
            TvPopups.showTvPopup(root, sellerSheet).then(name => {
                if (typeof name === "string" && name.length > 0)
                    sales.setSeller(name)
            })
        }
    }
    Component.onDestruction: sales.onScreen = false

    property var sellerNames: []

    function toneColor(tone) {
        if (tone === "danger")
            return TvThemeX.tv.danger
        if (tone === "accent")
            return TvThemeX.tv.accent
        return TvThemeX.tv.success
    }

    function pickCustomer() {
        TvPopups.showTvPopup(root, customerSheet).then(picked => {
            if (picked && picked.id)
                sales.setCustomer(picked.id, picked.name)
        })
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.topMargin: 12
        spacing: 0

        PageHeader {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 16
            title: L10n.salesTitle
        }

        ScanSearchField {
            id: search
            objectName: "salesSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            hint: L10n.salesSearchHint
            initialText: sales.query
            onChanged: text => sales.setSearch(text)
            onCode: code => sales.submitCode(code)
        }

        Flickable {
            id: chips
            Layout.fillWidth: true
            Layout.topMargin: 10
            implicitHeight: 44
            contentWidth: chipRow.implicitWidth + 32
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            // Mirrored, the row starts at its right end.
            function toStart() {
                contentX = L10n.rightToLeft ? Math.max(0, contentWidth - width) : 0
            }
            onContentWidthChanged: toStart()
            onWidthChanged: toStart()

            Row {
                id: chipRow
                x: 16
                spacing: 8
                // qmllint disable unqualified
                Repeater {
                    model: [{
                            "value": "all",
                            "label": L10n.all
                        }, {
                            "value": "cancelled",
                            "label": L10n.filterCancelled
                        }, {
                            "value": "refunded",
                            "label": L10n.filterRefunded
                        }]
                    ChoiceChip {
                        id: statusChip
                        required property var modelData
                        objectName: "salesStatus_" + statusChip.modelData.value
                        label: statusChip.modelData.label
                        selected: sales.status === statusChip.modelData.value
                        onClicked: sales.chooseStatus(statusChip.modelData.value)
                    }
                }
                // qmllint enable unqualified
                SalesFilterChip {
                    objectName: "salesCustomerChip"
                    iconName: "person"
                    label: sales.customerSet ? sales.customerName : L10n.customer
                    selected: sales.customerSet
                    onClicked: root.pickCustomer()
                    onCleared: sales.clearCustomer()
                }
                SalesFilterChip {
                    objectName: "salesSellerChip"
                    iconName: "badge"
                    label: sales.sellerSet ? sales.sellerName : L10n.filterEmployee
                    selected: sales.sellerSet
                    onClicked: sales.pickSeller()
                    onCleared: sales.clearSeller()
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 8
            implicitHeight: 1
            color: TvThemeX.tv.line
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TvText {
                anchors.centerIn: parent
                width: parent.width - 48
                visible: sales.body === "error"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: L10n.errorUnknown
                color: TvThemeX.tv.muted
            }
            TvSkeleton {
                anchors.fill: parent
                visible: sales.body === "loading"
                rows: 8
            }
            TvEmptyState {
                anchors.fill: parent
                visible: sales.body === "empty"
                icon: sales.filtered ? "search_off" : "receipt_long"
                title: sales.filtered ? L10n.noResultsTitle : L10n.noSalesTitle
                body: sales.filtered ? L10n.noResultsBody : L10n.noSalesListBody
            }

            ListView {
                id: list
                objectName: "salesList"
                anchors.fill: parent
                visible: sales.body === "list"
                model: sales.entries
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                reuseItems: true
                ScrollBar.vertical: ScrollBar {}
                onContentYChanged: root.checkEnd()
                onHeightChanged: root.checkEnd()
                onCountChanged: root.checkEnd()
                // qmllint disable unqualified
                delegate: SaleEntryRow {
                    id: entry
                    width: ListView.view.width
                    toneColor: root.toneColor(entry.tone)
                    onOpened: opened => sales.openSale(opened)
                }
                footer: Item {
                    width: ListView.view.width
                    height: sales.moreMayCome ? 56 : 24
                    TvSpinner {
                        anchors.centerIn: parent
                        visible: sales.moreMayCome
                        width: 22
                        height: 22
                        strokeWidth: 2
                    }
                }
                // qmllint enable unqualified
            }
        }
    }

    function checkEnd() {
        if (!list.visible)
            return
        if (list.contentHeight - list.contentY - list.height < 400)
            sales.nearEnd()
    }

    // The seller sheet: the store's seller names.
    // qmllint disable unqualified
    Component {
        id: sellerSheet
        ColumnLayout {
            id: sellerBody
            objectName: "salesSellerSheet"
            implicitWidth: 420
            spacing: 0
            TvText {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 8
                horizontalAlignment: Text.AlignLeft
                text: L10n.filterEmployee
                textStyle: TvThemeX.text.titleLarge
                weight: 600
            }
            TvText {
                Layout.fillWidth: true
                Layout.margins: 24
                visible: root.sellerNames.length === 0
                horizontalAlignment: Text.AlignHCenter
                text: L10n.noSeller
                color: TvThemeX.tv.muted
            }
            Repeater {
                model: root.sellerNames
                ItemDelegate {
                    id: sellerRow
                    required property string modelData
                    Layout.fillWidth: true
                    implicitHeight: 52
                    Accessible.name: modelData
                    onClicked: TvPopups.closePopup(sellerBody, modelData)
                    contentItem: RowLayout {
                        spacing: 14
                        TvIcon {
                            name: "badge"
                            size: 22
                            color: TvThemeX.colors.primary
                        }
                        TvText {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: sellerRow.modelData
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }

    // The customer sheet: a search and the matching customers.
    Component {
        id: customerSheet
        ColumnLayout {
            id: customerBody
            objectName: "salesCustomerSheet"
            implicitWidth: 460
            spacing: 8
            CustomerFilterSheetState {
                id: customers
                services: App.services
            }
            TvTextField {
                id: customerSearch
                objectName: "salesCustomerSearch"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                icon: "search"
                hint: L10n.searchCustomer
                textInputAction: "search"
                onEdited: value => customers.query = value
                Component.onCompleted: customerSearch.input.forceActiveFocus()
            }
            TvText {
                Layout.fillWidth: true
                Layout.margins: 24
                visible: customers.rows.length === 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: L10n.noCustomers
                color: TvThemeX.tv.muted
            }
            ListView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 420)
                clip: true
                model: customers.rows
                boundsBehavior: Flickable.StopAtBounds
                delegate: ItemDelegate {
                    id: customerRow
                    required property var modelData
                    width: ListView.view.width
                    implicitHeight: 56
                    Accessible.name: modelData.name
                    onClicked: TvPopups.closePopup(customerBody, {
                        "id": modelData.id,
                        "name": modelData.name
                    })
                    contentItem: RowLayout {
                        spacing: 14
                        TvIcon {
                            name: "person"
                            size: 22
                            color: TvThemeX.colors.primary
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: customerRow.modelData.name
                                elide: Text.ElideRight
                            }
                            TvText {
                                Layout.fillWidth: true
                                visible: customerRow.modelData.phone.length > 0
                                horizontalAlignment: Text.AlignLeft
                                text: "\u2066" + customerRow.modelData.phone + "\u2069"
                                textStyle: TvThemeX.text.bodySmall
                                color: TvThemeX.tv.muted
                            }
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
