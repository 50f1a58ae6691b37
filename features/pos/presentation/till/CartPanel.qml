import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The till's cart: the header, the extras chips, the lines with their steppers, the totals and
// the charge button. From a line: the quantity dialog, the line popup (note, discount, price
// level) and a swipe that removes it.
Item {
    id: root
    objectName: "cartPanel"

    // The page's actions the panel's chips and buttons reach.
    signal customerRequested
    signal parkRequested
    signal chargeRequested

    readonly property bool scrolls: height < 360

    CartPanelState {
        id: cart
        services: App.services
        onNotice: notice => notices.show(notice)
        onCloseNotice: notices.close()
    }
    Component.onDestruction: cart.onScreen = false

    TvNotices {
        id: notices
    }

    PermissionCheck {
        id: check
    }

    // The line the open dialog works on.
    property string lineKey
    property var lineInfo: ({})

    function editQty(key) {
        root.lineKey = key
        qtyDialog.createObject(root)
    }

    function lineMenu(key) {
        root.lineKey = key
        root.lineInfo = cart.lineMenu(key)
        TvPopups.showTvPopup(root, lineMenuComponent).then(choice => {
            if (choice === "discount")
                root.lineDiscount(key)
            else if (choice === "level")
                root.lineLevel(key)
        })
    }

    function lineDiscount(key) {
        check.requirePermission(root, "discount").then(allowed => {
            if (!allowed)
                return
            root.lineKey = key
            root.lineInfo = cart.lineDiscount(key)
            discountDialog.createObject(root, {
                "lineMode": true
            })
        })
    }

    function lineLevel(key) {
        check.requirePermission(root, "discount").then(allowed => {
            if (!allowed)
                return
            root.lineKey = key
            levelDialog.createObject(root)
        })
    }

    function ticketDiscount() {
        check.requirePermission(root, "discount").then(allowed => {
            if (!allowed)
                return
            root.lineInfo = cart.ticketDiscount()
            discountDialog.createObject(root, {
                "lineMode": false
            })
        })
    }

    function editComment() {
        commentDialog.createObject(root)
    }

    function seller() {
        if (cart.pinLock) {
            cart.lock()
            return
        }
        TvPopups.showTvPopup(root, sellerComponent).then(name => {
            if (name === "\u0001add") {
                check.requirePermission(root, "settings").then(allowed => {
                    if (allowed) {
                        check.lendToOpen("settings", "/settings/sellers")
                        App.router.push("/settings/sellers")
                    }
                })
            } else if (typeof name === "string") {
                cart.chooseSeller(name)
            }
        })
    }

    function chip(key) {
        if (key === "table")
            App.router.push("/tables")
        else if (key === "customer")
            root.customerRequested()
        else if (key === "discount")
            root.ticketDiscount()
        else if (key === "comment")
            root.editComment()
        else if (key === "seller")
            root.seller()
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: root.scrolls ? 360 : height
        interactive: root.scrolls
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Component.onCompleted: if (root.scrolls) contentY = contentHeight - height

        ColumnLayout {
            width: scroller.width
            height: scroller.contentHeight
            spacing: 0

            // Header
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 8
                Layout.preferredHeight: 52
                TvText {
                    Layout.fillWidth: true
                    text: cart.header
                    elide: Text.ElideRight
                    textStyle: TvThemeX.text.titleMedium
                    weight: 700
                }
                Button {
                    font.capitalization: Font.MixedCase
                    objectName: "cartClear"
                    visible: cart.hasLines
                    flat: true
                    text: L10n.clearCart
                    Material.foreground: TvThemeX.tv.danger
                    onClicked: cart.clear()
                }
            }

            // Extras bar: the chips wrap onto a second row rather than run past the panel's edge.
            Flow {
                id: chips
                objectName: "cartChips"
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                spacing: 8
                Repeater {
                    model: cart.chips
                    delegate: TvPressable {
                        id: chip
                        required property var modelData
                        objectName: "cartChip_" + chip.modelData.key
                        // The row's width: a chip is never wider than it.
                        readonly property real room: parent ? parent.width : 0
                        height: 36
                        width: Math.min(chipRow.implicitWidth + 24, room)
                        tapAction: () => root.chip(chip.modelData.key)
                        Accessible.name: chip.modelData.label
                        Rectangle {
                            anchors.fill: parent
                            radius: 18
                            color: chip.modelData.highlighted ? TvThemeX.colors.primary : TvThemeX.controls.chipBackground
                            border.width: chip.modelData.highlighted ? 0 : 1
                            border.color: TvThemeX.tv.line
                        }
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 6
                            TvIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: chip.modelData.icon
                                size: 18
                                color: chip.modelData.highlighted ? "white" : TvThemeX.colors.onSurfaceVariant
                            }
                            TvText {
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, 180, chip.room - 48)
                                text: chip.modelData.label
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                textStyle: TvThemeX.text.labelLarge
                                color: chip.modelData.highlighted ? "white" : TvThemeX.colors.onSurface
                            }
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: TvThemeX.tv.line
            }

            // Lines
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                TvText {
                    anchors.centerIn: parent
                    width: parent.width - 48
                    visible: !cart.hasLines
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: L10n.emptyCart + "\n" + L10n.emptyCartHint
                    textStyle: TvThemeX.text.bodyMedium
                    color: TvThemeX.tv.muted
                }

                ListView {
                    id: lines
                    anchors.fill: parent
                    visible: cart.hasLines
                    clip: true
                    model: cart.rows
                    boundsBehavior: Flickable.StopAtBounds
                    onCountChanged: positionViewAtEnd()
                    delegate: CartLineRow {
                        width: ListView.view.width
                        onRemove: key => cart.remove(key)
                        onMinus: key => cart.minus(key)
                        onPlus: key => cart.plus(key)
                        onEditQty: key => root.editQty(key)
                        onOpenMenu: key => root.lineMenu(key)
                    }
                }
            }

            // Footer
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: TvThemeX.tv.line
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 6

                RowLayout {
                    visible: cart.showSubtotal
                    Layout.fillWidth: true
                    TvText {
                        Layout.fillWidth: true
                        text: L10n.subtotalLabel
                        color: TvThemeX.tv.muted
                    }
                    TvText {
                        text: cart.subtotalText
                    }
                }
                RowLayout {
                    visible: cart.showSubtotal
                    Layout.fillWidth: true
                    TvText {
                        Layout.fillWidth: true
                        text: L10n.discountLabel
                        color: TvThemeX.tv.muted
                    }
                    TvText {
                        text: cart.discountText
                        color: TvThemeX.colors.error
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    TvText {
                        text: L10n.total
                        textStyle: TvThemeX.text.titleMedium
                        weight: 600
                    }
                    TvText {
                        objectName: "cartTotal"
                        Layout.fillWidth: true
                        horizontalAlignment: L10n.rightToLeft ? Text.AlignLeft : Text.AlignRight
                        text: cart.totalText
                        size: 30
                        weight: 800
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 16
                        color: TvThemeX.colors.primary
                        LayoutMirroring.enabled: false
                    }
                }
                MoreCartActions {
                    Layout.fillWidth: true
                    onParkRequested: root.parkRequested()
                }
                TvPrimaryButton {
                    objectName: "cartCharge"
                    Layout.fillWidth: true
                    label: cart.chargeLabel
                    enabled: cart.hasLines
                    pressAction: () => root.chargeRequested()
                }
            }
        }
    }

    // qmllint disable unqualified
    Component {
        id: qtyDialog
        TvFieldDialog {
            id: dialog
            parent: Overlay.overlay
            title: cart.lineMenu(root.lineKey).title ?? ""
            compactBelow: 290
            maxWidth: 560
            modal: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            onClosed: destroy()
            Component.onCompleted: open()
            function save() {
                cart.saveQty(root.lineKey, dialog.field ? dialog.field.text : "")
                dialog.close()
            }
            contentComponent: Component {
                TextField {
                    id: field
                    objectName: "cartQtyField"
                    placeholderText: L10n.quantity
                    text: cart.qtyPrefill(root.lineKey)
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    horizontalAlignment: TextInput.AlignLeft
                    LayoutMirroring.enabled: false
                    // The suffix stays at the right end in both directions.
                    LayoutMirroring.childrenInherit: true
                    Component.onCompleted: {
                        forceActiveFocus()
                        selectAll()
                        dialog.field = field
                    }
                    onAccepted: dialog.save()
                    rightPadding: suffix.implicitWidth + 8
                    TvText {
                        id: suffix
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: cart.unitSuffix(root.lineKey)
                        color: TvThemeX.tv.muted
                    }
                }
            }
            property var field: null
            TextActionButton {
                label: L10n.cancel
                onClicked: dialog.close()
            }
            Button {
                font.capitalization: Font.MixedCase
                highlighted: true
                text: L10n.save
                onClicked: dialog.save()
            }
        }
    }

    Component {
        id: lineMenuComponent
        TillPopupBody {
            id: menu
            bodyWidth: 420
            spacing: 12
            TvText {
                Layout.fillWidth: true
                text: root.lineInfo.title ?? ""
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                wrapMode: Text.Wrap
            }
            TextField {
                id: note
                Layout.fillWidth: true
                placeholderText: L10n.lineComment
                text: root.lineInfo.note ?? ""
                maximumLength: 120
                Component.onCompleted: forceActiveFocus()
                onAccepted: {
                    cart.saveNote(root.lineKey, text)
                    TvPopups.closePopup(menu, "saved")
                }
            }
            TvText {
                Layout.fillWidth: true
                text: L10n.lineCommentHint
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
            }
            TvPrimaryButton {
                Layout.fillWidth: true
                label: L10n.save
                pressAction: () => {
                    cart.saveNote(root.lineKey, note.text)
                    TvPopups.closePopup(menu, "saved")
                }
            }
            Button {
                font.capitalization: Font.MixedCase
                Layout.fillWidth: true
                flat: false
                text: root.lineInfo.discountLabel ?? ""
                onClicked: TvPopups.closePopup(menu, "discount")
            }
            Button {
                font.capitalization: Font.MixedCase
                Layout.fillWidth: true
                visible: (root.lineInfo.levelLabel ?? "").length > 0
                text: root.lineInfo.levelLabel ?? ""
                onClicked: TvPopups.closePopup(menu, "level")
            }
        }
    }

    Component {
        id: levelDialog
        Dialog {
            id: dialog
            parent: Overlay.overlay
            anchors.centerIn: parent
            modal: true
            title: L10n.priceLevelsTitle
            width: Math.min(420, parent.width - 32)
            onClosed: destroy()
            Component.onCompleted: open()
            ColumnLayout {
                anchors.fill: parent
                Repeater {
                    model: cart.levels(root.lineKey)
                    RadioDelegate {
                        required property var modelData
                        Layout.fillWidth: true
                        checked: modelData.current
                        text: modelData.label + "    " + modelData.price
                        onClicked: {
                            cart.chooseLevel(root.lineKey, modelData.level)
                            dialog.close()
                        }
                    }
                }
            }
        }
    }

    Component {
        id: discountDialog
        TvFieldDialog {
            id: dialog
            parent: Overlay.overlay
            property bool lineMode: true
            property bool percent: root.lineInfo.percent ?? true
            property var field: null
            title: lineMode ? (root.lineInfo.title ?? "") : L10n.discountButton
            compactBelow: 370
            maxWidth: 560
            modal: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            onClosed: destroy()
            Component.onCompleted: open()
            function save() {
                const text = dialog.field ? dialog.field.text : ""
                if (dialog.lineMode)
                    cart.saveLineDiscount(root.lineKey, text, dialog.percent)
                else
                    cart.saveTicketDiscount(text, dialog.percent)
                dialog.close()
            }
            contentComponent: Component {
                ColumnLayout {
                    spacing: 12
                    // The line's toggle offers "%" first, the ticket's the amount first.
                    Row {
                        spacing: 0
                        LayoutMirroring.enabled: L10n.rightToLeft
                        layoutDirection: dialog.lineMode ? Qt.LeftToRight : Qt.RightToLeft
                        Button {
                            font.capitalization: Font.MixedCase
                            checkable: true
                            checked: dialog.percent
                            text: dialog.lineMode ? "%" : L10n.discountPercent
                            onClicked: dialog.percent = true
                        }
                        Button {
                            font.capitalization: Font.MixedCase
                            checkable: true
                            checked: !dialog.percent
                            text: dialog.lineMode ? cart.currency : L10n.discountAmount
                            onClicked: dialog.percent = false
                        }
                    }
                    TextField {
                        id: field
                        objectName: "discountField"
                        Layout.fillWidth: true
                        placeholderText: L10n.discountLabel
                        text: root.lineInfo.text ?? ""
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        validator: RegularExpressionValidator {
                            regularExpression: /[0-9.,]*/
                        }
                        LayoutMirroring.enabled: false
                        // The suffix stays at the right end in both directions.
                        LayoutMirroring.childrenInherit: true
                        rightPadding: suffix.implicitWidth + 8
                        Component.onCompleted: {
                            forceActiveFocus()
                            dialog.field = field
                        }
                        onAccepted: dialog.save()
                        TvText {
                            id: suffix
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: dialog.percent ? "%" : cart.currency
                            color: TvThemeX.tv.muted
                        }
                    }
                }
            }
            TextActionButton {
                visible: dialog.lineMode ? (root.lineInfo.hasDiscount ?? false) : cart.hasTicketDiscount
                label: L10n.removeDiscount
                danger: true
                onClicked: {
                    if (dialog.lineMode)
                        cart.removeLineDiscount(root.lineKey)
                    else
                        cart.removeTicketDiscount()
                    dialog.close()
                }
            }
            TextActionButton {
                visible: dialog.lineMode
                label: L10n.cancel
                onClicked: dialog.close()
            }
            Button {
                font.capitalization: Font.MixedCase
                objectName: "discountSave"
                highlighted: true
                text: L10n.save
                onClicked: dialog.save()
            }
        }
    }

    Component {
        id: commentDialog
        TvFieldDialog {
            id: dialog
            parent: Overlay.overlay
            property var field: null
            title: L10n.comment
            compactBelow: 360
            maxWidth: 560
            modal: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            onClosed: destroy()
            Component.onCompleted: open()
            contentComponent: Component {
                TextArea {
                    id: field
                    objectName: "commentField"
                    implicitWidth: dialog.compact ? 520 : 360
                    placeholderText: L10n.ticketCommentHint
                    wrapMode: TextEdit.Wrap
                    // The stored comment once: the cart's notice also fires for changes elsewhere,
                    // which must not put it back over what is being typed.
                    Component.onCompleted: {
                        text = cart.note
                        cursorPosition = length
                        forceActiveFocus()
                        dialog.field = field
                    }
                    onTextChanged: if (length > 200) remove(200, length)
                }
            }
            TextActionButton {
                label: L10n.cancel
                onClicked: dialog.close()
            }
            Button {
                font.capitalization: Font.MixedCase
                highlighted: true
                text: L10n.save
                onClicked: {
                    cart.saveComment(dialog.field ? dialog.field.text : "")
                    dialog.close()
                }
            }
        }
    }

    Component {
        id: sellerComponent
        TillPopupBody {
            id: list
            bodyWidth: 360
            spacing: 0
            ItemDelegate {
                Layout.fillWidth: true
                text: L10n.noSeller
                icon.name: ""
                onClicked: TvPopups.closePopup(list, "")
            }
            Repeater {
                model: cart.sellers()
                ItemDelegate {
                    required property var modelData
                    Layout.fillWidth: true
                    highlighted: modelData.current
                    text: modelData.name
                    onClicked: TvPopups.closePopup(list, modelData.name)
                }
            }
            ItemDelegate {
                Layout.fillWidth: true
                text: "+  " + L10n.addSeller
                onClicked: TvPopups.closePopup(list, "\u0001add")
            }
        }
    }
    // qmllint enable unqualified
}
