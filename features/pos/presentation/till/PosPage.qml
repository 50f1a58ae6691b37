import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The till: the search field, the categories and the products, the free-amount and buttons
// tabs, and the cart beside them (from 600 wide) or in the bottom bar. What happens is the
// state's; this page lays it out and opens the prompts and sheets the state asks for.
Item {
    id: root
    objectName: "posPage"

    property string page
    property string path
    property var arguments: ({})
    // For the sheets built by the popups' loader, whose own property would hide the id.
    readonly property PosPageState tillState: till

    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    PosPageState {
        id: till
        objectName: "tillState"
        services: App.services
        width: root.width
        rightToLeft: L10n.rightToLeft
        onNotice: notice => notices.show(notice)
        onCloseNotice: notices.close()
        onNavigate: (location, push) => push ? App.router.push(location) : App.router.go(location)
        onOpened: what => root.open(what)
        onContinuousAnswered: (code, answer) => root.answerContinuous(code, answer)
    }
    Component.onCompleted: till.languageShown()
    Component.onDestruction: till.onScreen = false

    Connections {
        target: L10n
        function onLanguageChanged() {
            till.languageShown()
        }
    }

    Connections {
        target: till.prompts
        function onVariantAsked(sheet) {
            root.variantSheet = sheet
            TvPopups.showTvPopup(root, variantComponent).then(chosen => {
                if (chosen !== true)
                    sheet.close()
            })
        }
        function onOptionsAsked(sheet) {
            root.optionsSheet = sheet
            TvPopups.showTvPopup(root, optionsComponent).then(chosen => {
                if (chosen !== true)
                    sheet.close()
            })
        }
        function onSaleLineAsked(dialog) {
            saleLineComponent.createObject(root, {
                "form": dialog
            })
        }
    }

    TvNotices {
        id: notices
    }
    ParkedSheetState {
        id: parked
        services: App.services
        onNotice: notice => notices.show(notice)
        onCloseNotice: notices.close()
    }
    PermissionCheck {
        id: check
    }
    InvoiceActions {
        id: invoiceActions
        objectName: "invoiceActions"
    }
    BarcodeScanner {
        id: scanner
    }

    property var variantSheet: null
    property var optionsSheet: null
    property var pendingAnswers: ({})

    function answerContinuous(code, answer) {
        const resolve = root.pendingAnswers[code]
        if (resolve) {
            delete root.pendingAnswers[code]
            resolve(answer)
        }
    }

    function scanContinuously() {
        scanner.scanContinuously(root, code => new Promise(resolve => {
            root.pendingAnswers[code] = resolve
            till.continuous(code)
        }))
    }

    function open(what) {
        if (what === "customer")
            TvPopups.showTvPopup(root, customerComponent)
        else if (what === "parked")
            TvPopups.showTvPopup(root, parkedComponent)
        else if (what === "park")
            root.parkCart()
        else if (what === "freeProduct")
            TvPopups.showTvPopup(root, freeProductComponent)
        else if (what === "discount")
            cartPanelProxy.ticketDiscount()
        else if (what === "comment")
            cartPanelProxy.editComment()
        else if (what === "seller")
            cartPanelProxy.seller()
        else if (what === "quote")
            invoiceActions.quoteFromCart(root)
    }

    function parkCart() {
        if (till.cartEmpty)
            return
        parkDialog.createObject(root)
    }

    function openEmployees() {
        check.requirePermission(root, "settings").then(allowed => {
            if (allowed && !root.destroyed) {
                check.lendToOpen("settings", "/settings/sellers")
                App.router.push("/settings/sellers")
            }
        })
    }

    function charge() {
        TvPopups.showTvPopup(root, paymentComponent)
    }

    function openCart() {
        TvPopups.showTvPopup(root, cartSheetComponent)
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // --- App bar ---
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            color: TvThemeX.colors.surface
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: TvThemeX.tv.line
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: till.fullScreen ? 4 : 16
                anchors.rightMargin: 4
                spacing: 4

                // Full screen: the way out of the till.
                ToolButton {
                    objectName: "tillHome"
                    visible: till.fullScreen && till.exitShowsHome
                    ToolTip.visible: hovered
                    ToolTip.text: L10n.navHome
                    Accessible.name: L10n.navHome
                    onClicked: App.router.go("/home")
                    contentItem: TvIcon {
                        name: "dashboard"
                        color: TvThemeX.colors.onSurfaceVariant
                    }
                }
                ToolButton {
                    objectName: "tillPages"
                    visible: till.fullScreen && !till.exitShowsHome
                    ToolTip.visible: hovered
                    ToolTip.text: L10n.tillPages
                    Accessible.name: L10n.tillPages
                    onClicked: pagesMenu.open()
                    contentItem: TvIcon {
                        name: "menu"
                        color: TvThemeX.colors.onSurfaceVariant
                    }
                    TillMenu {
                        id: pagesMenu
                        y: parent.height
                        Repeater {
                            model: till.exitPages
                            MenuItem {
                                required property var modelData
                                text: modelData.label
                                onTriggered: modelData.push ? App.router.push(modelData.location) : App.router.go(modelData.location)
                            }
                        }
                    }
                }

                // Title
                TvText {
                    visible: till.registerName.length === 0
                    Layout.fillWidth: true
                    text: L10n.navPos
                    textStyle: TvThemeX.text.titleLarge
                    weight: 700
                    elide: Text.ElideRight
                }
                TvPressable {
                    visible: till.registerName.length > 0
                    Layout.fillWidth: true
                    implicitWidth: 120
                    implicitHeight: 40
                    tapAction: () => till.changeRegister()
                    Accessible.name: L10n.registerChange
                    ToolTip.visible: registerHover.hovered
                    ToolTip.text: L10n.registerChange
                    HoverHandler {
                        id: registerHover
                    }
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        TvIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "point_of_sale"
                            color: TvThemeX.colors.primary
                        }
                        TvText {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, root.width / 3)
                            text: till.registerName
                            elide: Text.ElideRight
                            textStyle: TvThemeX.text.titleMedium
                            weight: 700
                        }
                        TvIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "unfold_more"
                            size: 20
                            color: TvThemeX.colors.onSurfaceVariant
                        }
                    }
                }

                // Actions
                BarButton {
                    objectName: "tillTables"
                    visible: till.cafeMode
                    iconName: "table_restaurant"
                    tip: L10n.tablesTitle
                    badge: till.openOrders
                    onClicked: App.router.push("/tables")
                }
                BarButton {
                    objectName: "tillParked"
                    visible: parked.buttonShown
                    iconName: "pause_circle"
                    tip: L10n.parkedTickets
                    badge: parked.count
                    onClicked: TvPopups.showTvPopup(root, parkedComponent)
                }
                BarButton {
                    objectName: "tillDrawer"
                    iconName: "point_of_sale"
                    tip: L10n.openDrawer
                    onClicked: till.openDrawer()
                }
                BarButton {
                    objectName: "tillContinuous"
                    iconName: till.continuousScan ? "barcode_reader" : "qr_code_scanner"
                    tip: L10n.continuousScan
                    selected: till.continuousScan
                    onClicked: till.toggleContinuousScan()
                }
                BarButton {
                    objectName: "tillLock"
                    visible: till.pinInUse
                    iconName: "lock"
                    tip: L10n.lockTill
                    onClicked: till.lock()
                }
                BarButton {
                    objectName: "tillMenu"
                    iconName: "more_vert"
                    tip: L10n.moreActions
                    onClicked: moreMenu.open()
                    TillMenu {
                        id: moreMenu
                        y: parent.height
                        x: L10n.rightToLeft ? 0 : parent.width - width
                        minimumWidth: 280
                        MenuItem {
                            text: L10n.quoteSave
                            enabled: !till.cartEmpty
                            onTriggered: till.runEntry("quote")
                        }
                        MenuItem {
                            text: L10n.endOfDay
                            onTriggered: App.router.push("/pos/end-of-day")
                        }
                        MenuItem {
                            text: till.gridView ? L10n.viewList : L10n.viewGrid
                            onTriggered: till.toggleGridView()
                        }
                        MenuItem {
                            text: L10n.cartSound + "    " + (till.cartSound ? "ON" : "OFF")
                            onTriggered: till.toggleCartSound()
                        }
                        MenuItem {
                            objectName: "tillMenuFullScreen"
                            visible: till.canSettings
                            height: visible ? implicitHeight : 0
                            text: L10n.tillFullScreen + "    " + (till.fullScreen ? "ON" : "OFF")
                            onTriggered: till.toggleFullScreen()
                        }
                        MenuItem {
                            text: L10n.sellersTitle
                            onTriggered: root.openEmployees()
                        }
                    }
                }
            }
        }

        // --- Body: the tabs, and the cart at the trailing side when wide. Anchored rather than
        // laid out, so that the panel takes its width whenever the layout turns wide.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                id: tabsArea
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: parent.width - (till.wide ? till.cartPanelWidth + 1 : 0)
                spacing: 0

                TabBar {
                    id: tabs
                    objectName: "tillTabs"
                    Layout.fillWidth: true
                    // Laid out from the right in Arabic: the reversed list keeps each tab at its
                    // edge.
                    currentIndex: till.firstTab
                    background: Rectangle {
                        color: TvThemeX.colors.surface
                    }
                    Repeater {
                        model: till.tabs
                        TabButton {
                            font.capitalization: Font.MixedCase
                            required property string modelData
                            text: modelData === "free" ? L10n.tillTabFree : modelData === "products" ? L10n.tillTabProducts : L10n.tillTabButtons
                        }
                    }
                }

                StackLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    currentIndex: tabs.currentIndex
                    // qmllint disable unqualified
                    Repeater {
                        model: till.tabs
                        Loader {
                            required property string modelData
                            required property int index
                            active: tabs.currentIndex === index
                            sourceComponent: modelData === "free" ? freeTab : modelData === "products" ? productsTab : buttonsTab
                        }
                    }
                    // qmllint enable unqualified
                }
            }

            Rectangle {
                visible: till.wide
                anchors.left: tabsArea.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: 1
                color: TvThemeX.tv.line
            }
            CartPanel {
                id: cartPanelProxy
                visible: till.wide
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: till.cartPanelWidth
                onCustomerRequested: root.open("customer")
                onParkRequested: root.parkCart()
                onChargeRequested: root.charge()
            }
        }

        CartBar {
            visible: !till.wide && !till.cartEmpty
            Layout.fillWidth: true
            onCartRequested: root.openCart()
            onParkRequested: root.parkCart()
            onChargeRequested: root.charge()
        }
    }

    component BarButton: ToolButton {
        id: bar
        property string iconName
        property string tip
        property int badge: 0
        property bool selected: false
        ToolTip.visible: hovered
        ToolTip.text: tip
        Accessible.name: tip
        implicitWidth: 44
        background: Rectangle {
            radius: 10
            color: bar.selected ? TvThemeX.colors.primaryContainer : (bar.hovered ? TvThemeX.colors.surfaceContainerHigh : "transparent")
        }
        contentItem: Item {
            TvIcon {
                anchors.centerIn: parent
                name: bar.iconName
                color: bar.selected ? TvThemeX.colors.primary : TvThemeX.colors.onSurfaceVariant
            }
            QtyBadge {
                visible: bar.badge > 0
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.rightMargin: -4
                scale: 0.8
                text: String(bar.badge)
            }
        }
    }

    // qmllint disable unqualified
    Component {
        id: productsTab
        ColumnLayout {
            spacing: 0
            ScanSearchField {
                id: search
                objectName: "tillSearch"
                Layout.fillWidth: true
                Layout.margins: 12
                Layout.bottomMargin: 4
                clearOnSubmit: true
                scanAction: till.continuousScan ? (() => root.scanContinuously()) : null
                // What the field holds now: a code submitted and emptied within the pause is
                // told late as text, and must not filter the products once the field is empty.
                onChanged: till.search = search.text
                onCode: code => till.code(code)
            }
            CategoryStrip {
                visible: till.categories.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: visible ? 92 : 12
                categories: till.categories
                selected: till.categoryId
                onChosen: id => till.categoryId = id
            }
            Item {
                visible: till.categories.length === 0
                Layout.preferredHeight: 12
            }
            Loader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: till.products.count === 0 ? emptyProducts : till.gridView ? gridComponent : listComponent
            }
        }
    }

    Component {
        id: gridComponent
        ProductGrid {
            products: till.products
            onPicked: id => till.add(id)
        }
    }

    Component {
        id: listComponent
        ProductList {
            products: till.products
            onPicked: id => till.add(id)
        }
    }

    Component {
        id: emptyProducts
        Flickable {
            contentHeight: empty.implicitHeight + 48
            TvEmptyState {
                id: empty
                y: 24
                width: parent.width
                icon: "inventory_2"
                title: till.hasCatalog ? L10n.noResultsTitle : L10n.noProductsTitle
                body: till.hasCatalog ? L10n.noResultsBody : L10n.noProductsBody
            }
        }
    }

    Component {
        id: freeTab
        FreeAmountPad {
            onNoteRequested: TvPopups.showTvPopup(root, freeProductComponent)
        }
    }

    Component {
        id: buttonsTab
        TillActionsPage {
            saleEntries: till.saleEntries
            tillEntries: till.tillEntries
            clearAction: till.canClear ? (() => till.clearCart()) : null
            onEntry: key => till.runEntry(key)
        }
    }

    Component {
        id: variantComponent
        VariantSheet {
            sheet: root.variantSheet
        }
    }

    Component {
        id: optionsComponent
        OptionsSheet {
            sheet: root.optionsSheet
        }
    }

    Component {
        id: saleLineComponent
        SaleLineDialog {}
    }

    Component {
        id: customerComponent
        CustomerPicker {}
    }

    Component {
        id: parkedComponent
        ParkedSheet {}
    }

    Component {
        id: freeProductComponent
        FreeProductSheet {
            till: root.tillState
        }
    }

    Component {
        id: cartSheetComponent
        CartPanel {
            id: cartSheet
            implicitWidth: 480
            implicitHeight: (root.Window.window ? root.Window.window.height : 700) * 0.8
            onCustomerRequested: root.open("customer")
            onParkRequested: root.parkCart()
            // The cart sheet makes way for the payment: it must not stay over the ticket page.
            onChargeRequested: {
                TvPopups.closePopup(cartSheet, true)
                root.charge()
            }
        }
    }

    Component {
        id: paymentComponent
        PaymentSheet {}
    }

    Component {
        id: parkDialog
        TvFieldDialog {
            id: dialog
            parent: Overlay.overlay
            property var field: null
            title: L10n.parkTitle
            maxWidth: 440
            modal: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            onClosed: destroy()
            Component.onCompleted: open()
            function confirm() {
                parked.park(dialog.field ? dialog.field.text : "")
                dialog.close()
            }
            // Labelled above the box, so that the label stays while the proposed name fills
            // it; emptied, the box hints at a name.
            contentComponent: Component {
                TvTextField {
                    id: name
                    objectName: "parkName"
                    implicitWidth: 360
                    label: L10n.parkName
                    hint: L10n.parkNameHint
                    text: parked.proposedLabel()
                    textInputAction: "done"
                    Component.onCompleted: {
                        dialog.field = name
                        input.forceActiveFocus()
                        input.selectAll()
                    }
                    onSubmitted: dialog.confirm()
                }
            }
            TextActionButton {
                label: L10n.cancel
                onClicked: dialog.close()
            }
            Button {
                font.capitalization: Font.MixedCase
                objectName: "parkConfirm"
                highlighted: true
                text: L10n.parkButton
                onClicked: dialog.confirm()
            }
        }
    }
    // qmllint enable unqualified
}
