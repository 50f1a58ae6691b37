pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Reports
import Talvorin.Theme
import Talvorin.Widgets

// The home section ("/home"): the store's name, today's date and the notifications bell over
// the dashboard of the chosen period: on a wide window the desktop dashboard (and the language,
// theme and new-sale buttons in the header), otherwise the phone dashboard.
Item {
    id: root
    objectName: "dashboardPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property bool wide: TvBreakpoint.of(width) === TvBreakpoint.expanded
    readonly property var sizes: dash.fit(body.height)

    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    // Café mode puts the café's block in place of the new-sale row.
    CafeRoomState {
        id: cafe
        services: App.services
    }

    DashboardPageState {
        id: dash
        objectName: "dashboardState"
        services: App.services
        language: L10n.localeCode
    }

    function pickRange() {
        picker.firstDay = dash.pickerFirstDayTime;
        picker.lastDay = dash.pickerLastDayTime;
        picker.startWith(dash.pickedFirstTime, dash.pickedLastTime);
        picker.open();
    }

    // The summary card's figures: cost, margin and tickets with the details, else tickets and
    // the average basket.
    function statOf(name) {
        const details = dash.showDetails;
        const plain = TvThemeX.colors.onSurface;
        if (name === "cost")
            return { shown: details, first: true, label: L10n.costShort, value: dash.costText, tone: plain, pill: "", share: 5 };
        if (name === "margin")
            return { shown: details, first: false, label: L10n.marginShort, value: dash.marginText, tone: dash.marginNegative ? TvThemeX.tv.danger : TvThemeX.tv.success, pill: dash.marginPill, share: 7 };
        if (name === "tickets")
            return { shown: true, first: !details, label: L10n.kpiTransactions, value: dash.ticketsText, tone: plain, pill: "", share: details ? 4 : 1 };
        return { shown: !details, first: false, label: L10n.kpiAverageBasket, value: dash.averageText, tone: plain, pill: "", share: 1 };
    }

    function quickActionOf(route) {
        if (route === "newProduct")
            return { icon: "add_box", label: L10n.addProduct };
        if (route === "stockEntry")
            return { icon: "inbox", label: L10n.colStock };
        if (route === "delivery")
            return { icon: "local_shipping", label: L10n.moveDelivery };
        return { icon: "group", label: L10n.customersTitle };
    }

    function showExpiring() {
        expiringSheet.open();
    }

    function showNotices() {
        noticesSheet.open();
    }

    // The maker's popup notices: each newly selected one gets its dialog once the frame is
    // drawn, over the ones already open (the listener has marked it seen by then).
    NoticePopupState {
        objectName: "noticePopups"
        services: App.services
        onPopup: notice => Qt.callLater(root.openNotice, notice)
    }
    // The dialogs' link button; also says whether the sheet has notices to list.
    NoticeListState {
        id: noticeLinks
        services: App.services
    }
    Component {
        id: noticeDialog
        NoticeDialog {}
    }
    function openNotice(notice) {
        const dialog = noticeDialog.createObject(root, {
            notice: notice,
            openLink: id => noticeLinks.openLink(id)
        }) as NoticeDialog;
        dialog.open();
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        visible: dash.signedIn
        spacing: 0

        // The header: the store and the date, the buttons at the end.
        Item {
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.bottomMargin: 4
            implicitHeight: Math.max(titles.implicitHeight, buttons.implicitHeight)
            ColumnLayout {
                id: titles
                anchors.left: parent.left
                anchors.right: buttons.left
                anchors.leftMargin: root.wide ? 24 : 16
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0
                TvText {
                    horizontalAlignment: Text.AlignLeft
                    objectName: "storeName"
                    Layout.fillWidth: true
                    text: dash.storeName
                    textStyle: TvThemeX.text.titleLarge
                    weight: 800
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                TvText {
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                    text: dash.todayText
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: root.wide ? 16 : 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                ToolButton {
                    objectName: "languageButton"
                    visible: root.wide
                    ToolTip.visible: hovered
                    ToolTip.text: L10n.languageChange
                    Accessible.name: L10n.languageChange
                    onClicked: languageMenu.open()
                    contentItem: RowLayout {
                        spacing: 4
                        TvIcon {
                            name: "translate"
                            size: 20
                            color: TvThemeX.colors.primary
                        }
                        TvText {
                            text: L10n.localeCode.toUpperCase()
                            weight: 700
                            color: TvThemeX.colors.primary
                        }
                    }
                    Menu {
                        id: languageMenu
                        y: parent.height
                        Repeater {
                            model: dash.languages()
                            delegate: MenuItem {
                                required property var modelData
                                text: modelData.name
                                checkable: true
                                checked: modelData.current
                                onTriggered: App.preferences.setLocale(modelData.code)
                            }
                        }
                    }
                }
                ToolButton {
                    objectName: "themeButton"
                    visible: root.wide
                    ToolTip.visible: hovered
                    ToolTip.text: TvThemeX.dark ? L10n.themeToLight : L10n.themeToDark
                    Accessible.name: ToolTip.text
                    onClicked: App.preferences.setThemeModeByName(TvThemeX.dark ? "light" : "dark")
                    contentItem: TvIcon {
                        name: TvThemeX.dark ? "light_mode" : "dark_mode"
                        size: 22
                        color: TvThemeX.colors.onSurface
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                Button {
                    objectName: "newSaleButton"
                    visible: root.wide
                    highlighted: true
                    text: L10n.actionNewSale + "  F2"
                    ToolTip.visible: hovered
                    ToolTip.text: L10n.actionNewSale + " (F2)"
                    onClicked: App.router.go(dash.routeTo("pos"))
                }
                // qmllint disable deferred-property-id
                ToolButton {
                    objectName: "noticesButton"
                    ToolTip.visible: hovered
                    ToolTip.text: L10n.notifications
                    Accessible.name: L10n.notifications
                    onClicked: root.showNotices()
                    contentItem: Item {
                        implicitWidth: 28
                        implicitHeight: 28
                        TvIcon {
                            anchors.centerIn: parent
                            name: "notifications"
                            size: 24
                            color: TvThemeX.colors.onSurface
                        }
                        Rectangle {
                            objectName: "noticesBadge"
                            visible: dash.badgeCount > 0
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.rightMargin: -4
                            anchors.topMargin: -2
                            implicitWidth: Math.max(16, badge.implicitWidth + 8)
                            implicitHeight: 16
                            radius: 8
                            color: TvThemeX.tv.danger
                            TvText {
                                id: badge
                                anchors.centerIn: parent
                                text: dash.badgeCount
                                size: 10
                                weight: 700
                                color: "white"
                            }
                        }
                    }
                }
            }
        }
        // qmllint enable deferred-property-id

        // The body.
        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The desktop dashboard exists only on a wide window: its lists are remade with each
            // read, and Qt 6.4's layouts crash on the next resize when a hidden layout's repeater
            // remade its rows. (A repeater of one: this version's Loader cannot make a bound
            // file's own components.)
            Repeater {
                model: root.wide ? 1 : 0
                delegate: DesktopDashboard {
                    width: body.width
                    height: body.height
                    state: dash
                    cafeMode: cafe.cafeMode
                    onPickRange: root.pickRange()
                    onExpiringWanted: root.showExpiring()
                }
            }

            // The phone dashboard stays: its repeaters have fixed models, so hiding it is safe.
            Flickable {
                id: phone
                anchors.fill: parent
                visible: !root.wide
                contentWidth: width
                contentHeight: blocks.implicitHeight + root.sizes.gap * 2
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                TvStaggeredColumn {
                    id: blocks
                    width: Math.min(phone.width - 32, 760)
                    x: (phone.width - width) / 2
                    y: root.sizes.gap / 2
                    spacing: root.sizes.gap

                    DashPeriodBar {
                        state: dash
                        compact: true
                        onPickRange: root.pickRange()
                    }

                    // The summary card.
                    TvCard {
                        objectName: "summaryCard"
                        implicitHeight: summary.implicitHeight + 16
                        ColumnLayout {
                            id: summary
                            x: 12
                            y: 8
                            width: parent.width - 24
                            spacing: 8
                            DashPeriodStepper {
                                Layout.fillWidth: true
                                state: dash
                                compact: true
                                onPickRange: root.pickRange()
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                implicitHeight: 1
                                color: TvThemeX.tv.line
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    TvText {
                                        horizontalAlignment: Text.AlignLeft
                                        Layout.fillWidth: true
                                        text: L10n.kpiRevenue
                                        color: TvThemeX.tv.muted
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                    TvText {
                                        horizontalAlignment: Text.AlignLeft
                                        objectName: "revenueText"
                                        Layout.fillWidth: true
                                        Layout.preferredHeight: lineHeight
                                        text: dash.revenueText
                                        textStyle: TvThemeX.text.headlineMedium
                                        weight: 800
                                        color: TvThemeX.tv.success
                                        fontSizeMode: Text.HorizontalFit
                                        minimumPixelSize: 12
                                        maximumLineCount: 1
                                    }
                                    TvText {
                                        horizontalAlignment: Text.AlignLeft
                                        visible: dash.showDetails && !root.sizes.compact
                                        Layout.fillWidth: true
                                        text: dash.averageLine
                                        textStyle: TvThemeX.text.bodySmall
                                        color: TvThemeX.tv.muted
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                }
                                Button {
                                    flat: true
                                    text: L10n.reportsTitle
                                    onClicked: App.router.push(dash.routeTo("reports"))
                                }
                            }
                            Item {
                                Layout.fillWidth: true
                                Layout.preferredHeight: root.sizes.chartHeight
                                visible: dash.hasStats
                                // Keyed by the period: a new period starts the chart afresh.
                                Repeater {
                                    model: dash.hasStats ? [dash.periodKey] : []
                                    delegate: TrendChart {
                                        width: parent ? parent.width : 0
                                        height: root.sizes.chartHeight
                                        labels: dash.chartLabels
                                        values: dash.chartValues
                                        format: v => dash.money(v)
                                        axisText: v => dash.compactAxis(v)
                                        compact: true
                                    }
                                }
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                implicitHeight: 1
                                color: TvThemeX.tv.line
                            }
                            RowLayout {
                                id: statRow
                                Layout.fillWidth: true
                                spacing: 0
                                readonly property real shares: dash.showDetails ? 16 : 2
                                // Fixed rows shown or hidden by the details switch (see DashWatchList).
                                Repeater {
                                    model: ["cost", "margin", "tickets", "average"]
                                    delegate: RowLayout {
                                        id: stat
                                        required property string modelData
                                        readonly property var entry: root.statOf(modelData)
                                        visible: entry.shown
                                        Layout.preferredWidth: summary.width * entry.share / statRow.shares
                                        Layout.maximumWidth: Layout.preferredWidth
                                        spacing: 8
                                        Rectangle {
                                            visible: !stat.entry.first
                                            Layout.fillHeight: true
                                            implicitWidth: 1
                                            color: TvThemeX.tv.line
                                        }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 0
                                            TvText {
                                                horizontalAlignment: Text.AlignLeft
                                                Layout.fillWidth: true
                                                text: stat.entry.label
                                                textStyle: TvThemeX.text.bodySmall
                                                color: TvThemeX.tv.muted
                                                fontSizeMode: Text.HorizontalFit
                                                minimumPixelSize: 8
                                                maximumLineCount: 1
                                            }
                                            RowLayout {
                                                Layout.fillWidth: true
                                                spacing: 4
                                                TvText {
                                                    horizontalAlignment: Text.AlignLeft
                                                    Layout.fillWidth: true
                                                    Layout.preferredHeight: lineHeight
                                                    text: stat.entry.value
                                                    weight: 700
                                                    color: stat.entry.tone
                                                    fontSizeMode: Text.HorizontalFit
                                                    minimumPixelSize: 9
                                                    maximumLineCount: 1
                                                }
                                                Rectangle {
                                                    visible: stat.entry.pill.length > 0
                                                    implicitWidth: pillText.implicitWidth + 10
                                                    implicitHeight: pillText.implicitHeight + 2
                                                    radius: height / 2
                                                    color: Qt.rgba(stat.entry.tone.r, stat.entry.tone.g, stat.entry.tone.b, 0.14)
                                                    TvText {
                                                        id: pillText
                                                        anchors.centerIn: parent
                                                        LayoutMirroring.enabled: false
                                                        text: stat.entry.pill
                                                        size: 10
                                                        weight: 700
                                                        color: stat.entry.tone
                                                    }
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // The café's block while café mode is on, else the new sale.
                    // Made only while café mode is on, in a positioner: the block is dropped
                    // when the mode goes off, even while this page is hidden.
                    Column {
                        id: phoneCafe
                        Layout.fillWidth: true
                        visible: cafe.cafeMode
                        Repeater {
                            model: cafe.cafeMode ? 1 : 0
                            CafeHome {
                                width: phoneCafe.width
                            }
                        }
                    }
                    Rectangle {
                        objectName: "newSaleRow"
                        visible: !cafe.cafeMode
                        implicitHeight: 64
                        radius: 14
                        color: TvThemeX.colors.primary
                        TvPressable {
                            anchors.fill: parent
                            tapAction: () => App.router.go(dash.routeTo("pos"))
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 16
                                anchors.rightMargin: 16
                                spacing: 12
                                TvIcon {
                                    name: "add_shopping_cart"
                                    size: 26
                                    color: TvThemeX.colors.onPrimary
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    TvText {
                                        horizontalAlignment: Text.AlignLeft
                                        Layout.fillWidth: true
                                        text: L10n.actionNewSale
                                        weight: 700
                                        color: TvThemeX.colors.onPrimary
                                    }
                                    TvText {
                                        horizontalAlignment: Text.AlignLeft
                                        Layout.fillWidth: true
                                        text: L10n.newSaleSubtitle
                                        textStyle: TvThemeX.text.bodySmall
                                        color: TvThemeX.colors.onPrimary
                                        opacity: 0.85
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                }
                                TvIcon {
                                    name: L10n.rightToLeft ? "arrow_back" : "arrow_forward"
                                    size: 22
                                    color: TvThemeX.colors.onPrimary
                                }
                            }
                        }
                    }

                    // Quick actions.
                    ColumnLayout {
                        spacing: 8
                        TvText {
                            horizontalAlignment: Text.AlignLeft
                            visible: !root.sizes.compact
                            Layout.fillWidth: true
                            text: L10n.quickActions
                            textStyle: TvThemeX.text.titleMedium
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            Repeater {
                                model: ["newProduct", "stockEntry", "delivery", "customers"]
                                delegate: TvPressable {
                                    id: tile
                                    required property string modelData
                                    readonly property var entry: root.quickActionOf(modelData)
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    Layout.alignment: Qt.AlignTop
                                    implicitHeight: tileColumn.implicitHeight
                                    pressedScale: 0.94
                                    tapAction: () => App.router.push(dash.routeTo(tile.modelData))
                                    ColumnLayout {
                                        id: tileColumn
                                        width: parent.width
                                        spacing: 4
                                        TvIconTile {
                                            Layout.alignment: Qt.AlignHCenter
                                            icon: tile.entry.icon
                                            size: root.sizes.compact ? 46 : 52
                                        }
                                        TvText {
                                            Layout.fillWidth: true
                                            horizontalAlignment: Text.AlignHCenter
                                            text: tile.entry.label
                                            textStyle: TvThemeX.text.bodySmall
                                            fontSizeMode: Text.HorizontalFit
                                            minimumPixelSize: 8
                                            maximumLineCount: 1
                                        }
                                    }
                                }
                            }
                        }
                    }

                    DashWatchList {
                        state: dash
                        embedded: false
                        rowHeight: root.sizes.rowHeight
                        showSeeAll: true
                        onSeeAll: root.showNotices()
                        onExpiringWanted: root.showExpiring()
                    }

                    // First steps, while the shop has no product.
                    TvCard {
                        visible: dash.showFirstSteps
                        implicitHeight: 64
                        TvPressable {
                            anchors.fill: parent
                            tapAction: () => App.router.push(dash.routeTo("newProduct"))
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 12
                                anchors.rightMargin: 12
                                spacing: 12
                                TvIconTile {
                                    icon: "inventory_2"
                                    size: 40
                                }
                                TvText {
                                    horizontalAlignment: Text.AlignLeft
                                    Layout.fillWidth: true
                                    text: L10n.setupProducts
                                    weight: 600
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                TvIcon {
                                    name: L10n.rightToLeft ? "chevron_left" : "chevron_right"
                                    size: 22
                                    color: TvThemeX.tv.muted
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    DashRangePicker {
        id: picker
        onPicked: (first, last) => dash.pickDays(first.getFullYear(), first.getMonth() + 1, first.getDate(), last.getFullYear(), last.getMonth() + 1, last.getDate())
    }

    // Expiring products, soonest first.
    Dialog {
        id: expiringSheet
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(480, root.width - 24)
        height: Math.min(implicitHeight, root.height * 0.8)
        title: L10n.alertExpiring
        font: TvThemeX.text.bodyMedium.font
        ListView {
            anchors.fill: parent
            implicitHeight: contentHeight
            LayoutMirroring.enabled: L10n.rightToLeft
            LayoutMirroring.childrenInherit: true
            clip: true
            model: dash.expiringItems
            delegate: ItemDelegate {
                id: expiringRow
                required property var modelData
                width: ListView.view.width
                onClicked: {
                    expiringSheet.close();
                    App.router.push(dash.productRoute(expiringRow.modelData.id));
                }
                contentItem: RowLayout {
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        TvText {
                            horizontalAlignment: Text.AlignLeft
                            Layout.fillWidth: true
                            text: expiringRow.modelData.title
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        TvText {
                            horizontalAlignment: Text.AlignLeft
                            Layout.fillWidth: true
                            text: expiringRow.modelData.subtitle
                            textStyle: TvThemeX.text.bodySmall
                            color: TvThemeX.tv.muted
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    TvText {
                        text: expiringRow.modelData.expired ? L10n.expired : L10n.expiresSoon
                        weight: 700
                        color: expiringRow.modelData.expired ? TvThemeX.tv.danger : TvThemeX.tv.warning
                    }
                }
            }
        }
    }

    // The notices sheet: the maker's notices, then the watch list. The notice list is made each
    // time the sheet opens, so its unread marks are those of that moment.
    Dialog {
        id: noticesSheet
        objectName: "noticesSheet"
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(480, root.width - 24)
        height: Math.min(implicitHeight, root.height * 0.85)
        title: L10n.notifications
        font: TvThemeX.text.bodyMedium.font
        Flickable {
            anchors.fill: parent
            implicitHeight: sheetColumn.implicitHeight
            contentHeight: sheetColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ColumnLayout {
                id: sheetColumn
                width: parent.width
                spacing: 8
                LayoutMirroring.enabled: L10n.rightToLeft
                LayoutMirroring.childrenInherit: true
                Loader {
                    Layout.fillWidth: true
                    visible: !noticeLinks.empty
                    source: noticesSheet.visible ? "NoticeList.qml" : ""
                }
                DashWatchList {
                    Layout.fillWidth: true
                    state: dash
                    embedded: false
                    onExpiringWanted: {
                        noticesSheet.close();
                        root.showExpiring();
                    }
                }
            }
        }
    }
}
