import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Printing
import Talvorin.Theme
import Talvorin.Widgets

// One recorded sale as its ticket ("/sale/:id", "?done=1" right after checkout): how it ended,
// its amount, the receipt as it prints, the photos of what was sold, and the actions on it.
// The phone layout below 760 pixels, the desk layout from 760 (where F2 starts the next sale
// after a checkout).
Item {
    id: root
    objectName: "saleDetailPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property bool desk: ticket.isDesk(width)
    readonly property bool justDone: ticket.done
    readonly property bool ready: ticket.status === "ready"
    readonly property bool refundSheet: true
    readonly property bool invoices: true

    SaleDetailPageState {
        id: ticket
        services: App.services
        saleId: root.arguments.saleId || ""
        done: root.arguments.done === true
        interfaceLanguage: L10n.localeCode
        onProblem: text => TvMessenger.problem(text)
        onDoneNotice: text => TvMessenger.done(text)
        onPermissionWanted: permission => check.requirePermission(root, permission).then(allowed => ticket.answerPermission(allowed))
        onConfirmCancelWanted: cancelDialog.open()
        // The permission was granted by refund(): the sheet loads the sale and tells its own notice.
        onRefundWanted: refunds.showRefundSheet(root, ticket.saleId)
        onLeave: location => App.router.go(location)
    }

    PermissionCheck {
        id: check
    }
    RefundSheets {
        id: refunds
    }
    // Asks the invoices permission itself, then opens the sale's invoice or makes one.
    InvoiceActions {
        id: invoiceActions
    }
    function makeInvoice() {
        invoiceActions.invoiceFromSale(root, ticket.customerName, ticket.customerPhone, ticket.saleId)
    }

    function outcomeText() {
        switch (ticket.outcome) {
        case "cancelled":
            return L10n.saleCancelled
        case "credit":
            return L10n.saleStatusCredit
        case "paid":
            return L10n.paymentSuccess
        }
        return L10n.total
    }
    function outcomeColor() {
        switch (ticket.outcome) {
        case "cancelled":
            return TvThemeX.tv.danger
        case "credit":
            return TvThemeX.colors.primary
        case "paid":
            return TvThemeX.tv.success
        }
        return TvThemeX.tv.muted
    }
    function outcomeSoft() {
        switch (ticket.outcome) {
        case "cancelled":
            return TvThemeX.tv.dangerSoft
        case "credit":
            return TvThemeX.colors.primaryContainer
        }
        return TvThemeX.tv.successSoft
    }
    function outcomeIcon() {
        switch (ticket.outcome) {
        case "cancelled":
            return "block"
        case "credit":
            return "account_balance_wallet"
        }
        return "check"
    }
    function showPhoto(source, name) {
        photo.source = source
        photo.name = name
        photo.open()
    }
    function printLabel() {
        return root.justDone ? L10n.printLabel : L10n.reprint
    }

    // F2 starts the next sale, on the desk layout after a checkout; a held key starts it once.
    Shortcut {
        sequence: "F2"
        autoRepeat: false
        enabled: root.desk && root.justDone && root.ready
        onActivated: ticket.newSale()
    }

    Rectangle {
        anchors.fill: parent
        color: root.desk ? TvDesk.head : TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The app bar.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
            spacing: 4
            ToolButton {
                objectName: "ticketClose"
                visible: root.justDone
                implicitWidth: 48
                implicitHeight: 48
                Accessible.name: L10n.close
                ToolTip.visible: hovered
                ToolTip.text: L10n.close
                onClicked: ticket.newSale()
                contentItem: TvIcon {
                    name: "close"
                    color: TvThemeX.colors.onSurface
                }
            }
            ToolButton {
                objectName: "pageBack"
                visible: !root.justDone && App.router.canPop()
                implicitWidth: 48
                implicitHeight: 48
                Accessible.name: L10n.back
                onClicked: App.router.pop()
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
                    color: TvThemeX.colors.onSurface
                }
            }
            TvText {
                objectName: "ticketTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.minimumHeight: 48
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                text: !root.ready ? "" : root.justDone ? L10n.saleDone : ticket.number
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            TvText {
                visible: root.desk && root.ready
                Layout.rightMargin: 8
                text: root.justDone ? ticket.number : ticket.createdText
                textStyle: TvThemeX.text.bodyMedium
                color: TvThemeX.tv.muted
            }
            ToolButton {
                objectName: "ticketMore"
                visible: !root.desk && root.ready && !ticket.cancelled
                implicitWidth: 48
                implicitHeight: 48
                Accessible.name: L10n.moreActions
                onClicked: moreMenu.open()
                contentItem: TvIcon {
                    name: "more_vert"
                    color: TvThemeX.colors.onSurface
                }
                Menu {
                    id: moreMenu
                    y: parent.height
                    MenuItem {
                        objectName: "ticketMoreRefund"
                        // Until the refund sheet is on screen.
                        enabled: root.refundSheet
                        contentItem: MenuLine {
                            icon: "keyboard_return"
                            label: L10n.refundAction
                        }
                        onTriggered: ticket.refund()
                    }
                    MenuItem {
                        objectName: "ticketMoreCancel"
                        visible: !ticket.hasRefunds
                        height: visible ? implicitHeight : 0
                        contentItem: MenuLine {
                            icon: "block"
                            label: L10n.cancelSale
                            tone: TvThemeX.tv.danger
                        }
                        onTriggered: ticket.cancelChecked()
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TvSkeleton {
                anchors.fill: parent
                visible: ticket.status === "loading"
                rows: 8
            }
            TvText {
                anchors.centerIn: parent
                visible: ticket.status === "error" || ticket.status === "missing"
                text: ticket.status === "error" ? L10n.errorUnknown : L10n.noResultsTitle
                textStyle: TvThemeX.text.bodyLarge
                color: TvThemeX.tv.muted
            }

            Flickable {
                id: scroller
                objectName: "ticketScroller"
                anchors.fill: parent
                visible: root.ready
                contentWidth: width
                contentHeight: Math.max(height, (root.desk ? deskLoader.implicitHeight + 24 : phoneLoader.implicitHeight + 16) + 24)
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                // Phone: the summary, the actions, the receipt and the photos in one column.
                Loader {
                    id: phoneLoader
                    active: !root.desk
                    width: Math.min(520, scroller.width - 32)
                    x: (scroller.width - width) / 2
                    y: 16
                    sourceComponent: phoneComponent
                }
                Loader {
                    id: deskLoader
                    active: root.desk
                    width: Math.min(980, scroller.width - 48)
                    x: (scroller.width - width) / 2
                    y: 24
                    sourceComponent: deskComponent
                }
            }
        }
    }

    // The two layouts are made only while in use; they reach the page's state by its id.
    // qmllint disable unqualified
    Component {
        id: phoneComponent
        ColumnLayout {
            id: phoneBody
            spacing: 16

            Rectangle {
                id: mark
                objectName: "ticketOutcomeMark"
                visible: ticket.outcome !== "past"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 64
                implicitHeight: 64
                radius: 32
                color: root.outcomeSoft()
                // A paid sale's mark comes in once, unless motion is reduced.
                readonly property bool comesIn: ticket.outcome === "paid" && !TvMotion.reduced
                property real progress: 1
                onComesInChanged: if (comesIn)
                    markIn.restart()
                opacity: progress
                scale: 0.8 + 0.2 * progress
                TvIcon {
                    anchors.centerIn: parent
                    name: root.outcomeIcon()
                    size: 36
                    color: root.outcomeColor()
                }
                NumberAnimation {
                    id: markIn
                    target: mark
                    property: "progress"
                    from: 0
                    to: 1
                    duration: 220
                    easing.type: Easing.OutQuint
                }
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.outcomeText()
                color: root.outcomeColor()
                textStyle: TvThemeX.text.titleMedium
                weight: 600
            }
            TvText {
                id: phoneTotal
                objectName: "ticketTotal"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: ticket.totalText
                textStyle: TvThemeX.text.titleLarge
                size: 40
                weight: 800
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 18
                color: ticket.cancelled ? TvThemeX.tv.muted : TvThemeX.colors.onSurface
                // A cancelled sale's total is struck through.
                Rectangle {
                    visible: ticket.cancelled
                    anchors.centerIn: parent
                    width: phoneTotal.contentWidth + 8
                    height: 2
                    color: TvThemeX.tv.muted
                }
            }
            TvText {
                visible: ticket.outcome === "credit" && ticket.creditLine.length > 0
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: ticket.creditLine
                color: TvThemeX.colors.primary
            }
            TvText {
                visible: ticket.changeText.length > 0 && !ticket.cancelled
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: L10n.changeLabel + " : " + ticket.changeText
                color: TvThemeX.tv.success
                weight: 600
            }
            TvText {
                visible: ticket.refundedText.length > 0
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: L10n.messages.refundedAmount(ticket.refundedText)
                color: TvThemeX.tv.danger
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: ticket.summaryLine
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            TvPressable {
                objectName: "ticketNewSale"
                visible: root.justDone
                Layout.fillWidth: true
                implicitHeight: 56
                pressedScale: 0.97
                tapAction: () => ticket.newSale()
                Accessible.name: L10n.newSale
                Rectangle {
                    width: parent.width
                    height: 56
                    radius: 14
                    color: TvThemeX.colors.primary
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        TvIcon {
                            name: "shopping_cart"
                            color: TvThemeX.colors.onPrimary
                        }
                        TvText {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            text: L10n.newSale
                            color: TvThemeX.colors.onPrimary
                            textStyle: TvThemeX.text.titleMedium
                            weight: 700
                        }
                        TvIcon {
                            name: L10n.rightToLeft ? "arrow_back" : "arrow_forward"
                            color: TvThemeX.colors.onPrimary
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                TvActionTile {
                    objectName: "ticketPrint"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    icon: "print"
                    label: root.printLabel()
                    tapAction: () => ticket.printTicket()
                }
                TvActionTile {
                    objectName: "ticketShare"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    icon: "share"
                    label: L10n.share
                    tapAction: () => ticket.share()
                }
                TvActionTile {
                    objectName: "ticketInvoice"
                    visible: !ticket.cancelled
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    icon: "description"
                    label: L10n.invoiceMake
                    tapAction: () => root.makeInvoice()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                TvText {
                    Layout.fillWidth: true
                    text: L10n.ticketPreview
                    textStyle: TvThemeX.text.titleSmall
                    weight: 600
                }
                ToolButton {
                    objectName: "ticketExpand"
                    implicitWidth: 44
                    implicitHeight: 44
                    Accessible.name: L10n.ticketPreview
                    ToolTip.visible: hovered
                    ToolTip.text: L10n.ticketPreview
                    onClicked: preview.open()
                    contentItem: TvIcon {
                        name: "open_in_full"
                        size: 20
                        color: TvThemeX.colors.onSurface
                    }
                }
            }
            TicketPaper {
                Layout.alignment: Qt.AlignHCenter
                view: ticket.receipt
                paperWidth: Math.min(ticket.receiptWidth, phoneBody.width)
            }
            Flow {
                visible: ticket.thumbnails.length > 0
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: ticket.thumbnails
                    delegate: Thumbnail {
                        side: 88
                        onOpened: (source, name) => root.showPhoto(source, name)
                    }
                }
            }
        }
    }

    // Desk: the receipt in a card beside the summary and the actions.
    Component {
        id: deskComponent
        RowLayout {
            id: deskBody
            spacing: 24

            Rectangle {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                implicitHeight: deskReceipt.implicitHeight + 32
                radius: 16
                color: TvThemeX.colors.surface
                border.color: TvThemeX.colors.outlineVariant
                ColumnLayout {
                    id: deskReceipt
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 16
                    RowLayout {
                        spacing: 8
                        TvIcon {
                            name: "receipt_long"
                            size: 20
                            color: TvThemeX.tv.muted
                        }
                        TvText {
                            text: L10n.ticketPreview
                            textStyle: TvThemeX.text.titleSmall
                            weight: 600
                        }
                    }
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: deskPaper.width + 2
                        implicitHeight: deskPaper.height + 2
                        color: "white"
                        border.color: TvThemeX.colors.outlineVariant
                        TicketPaper {
                            id: deskPaper
                            x: 1
                            y: 1
                            width: implicitWidth
                            height: implicitHeight
                            view: ticket.receipt
                            paperWidth: ticket.receiptWidth
                        }
                    }
                }
            }

            Rectangle {
                Layout.preferredWidth: 360
                Layout.alignment: Qt.AlignTop
                implicitHeight: side.implicitHeight + 32
                radius: 16
                color: TvThemeX.colors.surface
                border.color: TvThemeX.colors.outlineVariant
                ColumnLayout {
                    id: side
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 8

                    TvIcon {
                        visible: root.justDone
                        Layout.alignment: Qt.AlignHCenter
                        name: "check_circle"
                        size: 48
                        color: TvThemeX.tv.success
                    }
                    TvText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: root.justDone ? L10n.paymentSuccess : ticket.cancelled ? L10n.saleCancelled : L10n.total
                        color: root.justDone ? TvThemeX.tv.success : ticket.cancelled ? TvThemeX.tv.danger : TvThemeX.tv.muted
                        weight: 600
                    }
                    TvText {
                        id: deskTotal
                        objectName: "ticketDeskTotal"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: ticket.totalText
                        size: 34
                        weight: 800
                        maximumLineCount: 1
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 16
                        color: ticket.cancelled ? TvThemeX.tv.muted : TvThemeX.colors.onSurface
                        // A cancelled sale's total is struck through.
                        Rectangle {
                            visible: ticket.cancelled
                            anchors.centerIn: parent
                            width: deskTotal.contentWidth + 8
                            height: 2
                            color: TvThemeX.tv.muted
                        }
                    }
                    TvText {
                        visible: ticket.methodLine.length > 0
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: ticket.methodLine
                        color: TvThemeX.tv.muted
                        wrapMode: Text.Wrap
                    }
                    TvText {
                        visible: ticket.changeText.length > 0
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: L10n.changeLabel + " : " + ticket.changeText
                        color: TvThemeX.tv.success
                        weight: 600
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        Layout.bottomMargin: 8
                        implicitHeight: 1
                        color: TvThemeX.colors.outlineVariant
                    }
                    DeskButton {
                        objectName: "ticketDeskNewSale"
                        visible: root.justDone
                        primary: true
                        iconName: "shopping_cart"
                        label: L10n.newSale
                        hint: "F2"
                        onClicked: ticket.newSale()
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        DeskButton {
                            objectName: "ticketDeskPrint"
                            iconName: "print"
                            label: root.printLabel()
                            onClicked: ticket.printTicket()
                        }
                        DeskButton {
                            objectName: "ticketDeskShare"
                            iconName: "share"
                            label: L10n.share
                            onClicked: ticket.share()
                        }
                    }
                    DeskButton {
                        objectName: "ticketDeskInvoice"
                        enabled: root.invoices
                        visible: !ticket.cancelled
                        iconName: "description"
                        label: L10n.invoiceMake
                        onClicked: root.makeInvoice()
                    }
                    // Refund and cancel, on a sale from the history that is not cancelled.
                    Loader {
                        Layout.fillWidth: true
                        active: !ticket.cancelled && !root.justDone
                        visible: active
                        sourceComponent: RowLayout {
                            spacing: 8
                            DeskButton {
                                objectName: "ticketDeskRefund"
                                enabled: root.refundSheet
                                iconName: "keyboard_return"
                                label: L10n.refundAction
                                onClicked: ticket.refund()
                            }
                            DeskButton {
                                objectName: "ticketDeskCancel"
                                visible: !ticket.hasRefunds
                                danger: true
                                iconName: "block"
                                label: L10n.cancelSale
                                onClicked: ticket.cancelChecked()
                            }
                        }
                    }
                    Rectangle {
                        visible: ticket.thumbnails.length > 0
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        implicitHeight: 1
                        color: TvThemeX.colors.outlineVariant
                    }
                    Flow {
                        visible: ticket.thumbnails.length > 0
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: ticket.thumbnails
                            delegate: Thumbnail {
                                side: 64
                                onOpened: (source, name) => root.showPhoto(source, name)
                            }
                        }
                    }
                }
            }
        }
    }

    // qmllint enable unqualified

    // The confirmation of a cancellation: no reason is asked.
    Dialog {
        id: cancelDialog
        objectName: "ticketCancelDialog"
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, root.width - 32)
        modal: true
        title: L10n.cancelSale
        font: TvThemeX.text.bodyMedium.font
        Material.theme: TvThemeX.dark ? Material.Dark : Material.Light
        contentItem: TvText {
            text: L10n.cancelSaleBody
            wrapMode: Text.Wrap
            horizontalAlignment: L10n.rightToLeft ? Text.AlignRight : Text.AlignLeft
        }
        footer: RowLayout {
            LayoutMirroring.enabled: L10n.rightToLeft
            LayoutMirroring.childrenInherit: true
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "ticketCancelBack"
                Layout.bottomMargin: 12
                text: L10n.cancel
                flat: true
                onClicked: cancelDialog.reject()
            }
            Button {
                objectName: "ticketCancelConfirm"
                Layout.rightMargin: 12
                Layout.bottomMargin: 12
                text: L10n.cancelSale
                highlighted: true
                Material.accent: TvThemeX.tv.danger
                onClicked: cancelDialog.accept()
            }
        }
        onAccepted: ticket.cancel()
    }

    TicketPreviewPopup {
        id: preview
        view: ticket.receipt
        paperWidth: ticket.receiptWidth
    }

    // A product photo of the sale; a tap shows it whole with the line's name.
    component Thumbnail: Item {
        id: thumb
        required property var modelData
        property int side: 88
        signal opened(url source, string name)
        implicitWidth: side
        implicitHeight: side
        Image {
            anchors.fill: parent
            source: thumb.modelData.source
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: thumb.side * 2
            sourceSize.height: thumb.side * 2
            asynchronous: true
        }
        TapHandler {
            onTapped: thumb.opened(thumb.modelData.source, thumb.modelData.name)
        }
    }

    Popup {
        id: photo
        property url source
        property string name
        anchors.centerIn: Overlay.overlay
        modal: true
        padding: 16
        contentItem: ColumnLayout {
            spacing: 8
            Image {
                Layout.preferredWidth: Math.min(root.width - 64, 480)
                Layout.preferredHeight: Math.min(root.height - 160, 480)
                source: photo.source
                fillMode: Image.PreserveAspectFit
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: photo.name
            }
        }
    }

    component MenuLine: RowLayout {
        id: menuLine
        property string icon
        property string label
        property color tone: TvThemeX.colors.onSurface
        spacing: 12
        TvIcon {
            name: menuLine.icon
            size: 20
            color: menuLine.tone
        }
        TvText {
            Layout.fillWidth: true
            text: menuLine.label
            color: menuLine.tone
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    component DeskButton: Button {
        id: button
        property string iconName
        property string label
        property string hint
        property bool primary: false
        property bool danger: false
        readonly property color tone: primary ? TvThemeX.colors.onPrimary : danger ? TvThemeX.tv.danger : TvThemeX.colors.onSurface
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 44
        flat: !primary
        highlighted: primary
        opacity: enabled ? 1 : 0.5
        font.capitalization: Font.MixedCase
        Accessible.name: label
        background: Rectangle {
            radius: 10
            color: button.primary ? TvThemeX.colors.primary : button.down ? TvThemeX.colors.surfaceContainerHighest : "transparent"
            border.width: button.primary ? 0 : 1
            border.color: TvThemeX.colors.outline
        }
        contentItem: RowLayout {
            spacing: 8
            TvIcon {
                name: button.iconName
                size: 18
                color: button.tone
            }
            TvText {
                Layout.fillWidth: true
                text: button.label
                color: button.tone
                weight: 600
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            TvText {
                visible: button.hint.length > 0
                text: button.hint
                color: button.tone
                opacity: 0.8
                textStyle: TvThemeX.text.labelMedium
            }
        }
    }
}
