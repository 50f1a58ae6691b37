import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Suppliers
import Talvorin.Theme
import Talvorin.Widgets

// Delegates and components reach the ids of this file, which qmllint of this Qt version does not follow.
// qmllint disable unqualified

// The stock document form ("/bon/new?type=&product=", "/bon/:id/edit"): the depots, the
// party, the reason, the lines and the note of an entry, exit, delivery or transfer, saved as
// a draft or validated; a purchase is validated through the purchase sheet. Every save
// replaces the form with the document's page.
Item {
    id: root
    objectName: "documentFormPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property string type: form.typeName
    readonly property bool loaded: form.loaded

    DocumentFormPageState {
        id: form
        services: App.services
        type: root.arguments.type || ""
        documentId: root.arguments.documentId || ""
        productId: root.arguments.productId || ""
        language: L10n.localeCode
        Component.onCompleted: start()
        onInvalid: root.validateAll()
        onDone: message => TvMessenger.done(message)
        onProblem: message => TvMessenger.problem(message)
        onConfirmRequested: confirm.open()
        onPurchaseRequested: purchaseSheet.open()
        onLeave: (route, problem) => {
            App.router.pop()
            App.router.push(route)
            if (problem.length > 0)
                TvMessenger.problem(problem)
        }
    }

    SupplierPicker {
        id: supplierPicker
    }
    ProductPicker {
        id: productPicker
    }

    // The fields of the form show the messages of the last submission.
    function validateAll() {
        const walk = item => {
            if (item.validator !== undefined && typeof item.validate === "function")
                item.validate()
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(body)
    }

    function submit(validate) {
        // The field being typed in gives up the focus before the checks.
        root.forceActiveFocus()
        form.submit(validate)
    }

    function pickSupplier() {
        supplierPicker.showSupplierPicker(root).then(supplier => {
            if (supplier)
                form.linkSupplier(supplier)
        })
    }

    function pickProduct() {
        productPicker.pickProduct(root).then(product => {
            if (product)
                form.addPicked(product)
        })
    }

    function numbersOnly(before, after) {
        return /^[0-9.,]*$/.test(after) ? after : before
    }

    Shortcut {
        sequences: ["Ctrl+S"]
        enabled: form.loaded && !form.busy
        onActivated: root.submit(false)
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: form.loaded && !form.busy
        onActivated: root.submit(true)
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
            spacing: 4
            LayoutMirroring.enabled: L10n.rightToLeft
            LayoutMirroring.childrenInherit: true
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
                objectName: "documentFormTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.minimumHeight: 48
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                text: form.title
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                elide: Text.ElideRight
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TvSpinner {
                anchors.centerIn: parent
                visible: !form.loaded && !form.loadFailed
            }
            TvText {
                anchors.centerIn: parent
                visible: form.loadFailed
                text: form.error
                textStyle: TvThemeX.text.titleMedium
                color: TvThemeX.tv.muted
            }

            Flickable {
                id: scroller
                anchors.fill: parent
                visible: form.loaded
                contentHeight: body.implicitHeight + 32
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                // Dragging the list puts the keyboard away.
                onMovementStarted: root.forceActiveFocus()

                ColumnLayout {
                    id: body
                    x: Math.max(16, (scroller.width - width) / 2)
                    y: 8
                    width: Math.min(760, scroller.width - 32)
                    spacing: 16
                    LayoutMirroring.enabled: L10n.rightToLeft
                    LayoutMirroring.childrenInherit: true

                    // The header: depots, party and reason.
                    TvCard {
                        objectName: "documentHeaderCard"
                        Layout.fillWidth: true
                        implicitHeight: header.implicitHeight + 32
                        ColumnLayout {
                            id: header
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 16
                            spacing: 14

                            DocumentDepotField {
                                objectName: "depotField"
                                label: root.type === "transfer" ? L10n.fromDepot : L10n.depot
                                depots: form.depots
                                value: form.depotId
                                errorText: form.depotError
                                onChosen: value => form.depotId = value
                            }
                            DocumentDepotField {
                                objectName: "targetDepotField"
                                visible: root.type === "transfer"
                                label: L10n.toDepot
                                depots: form.depots
                                value: form.targetDepotId
                                errorText: form.targetDepotError
                                onChosen: value => form.targetDepotId = value
                            }

                            TvTextField {
                                id: supplierField
                                objectName: "supplierField"
                                Layout.fillWidth: true
                                visible: root.type === "entry"
                                label: L10n.supplier + " (" + L10n.optional + ")"
                                text: form.partyName
                                readOnly: true
                                icon: "local_shipping"
                                suffix: form.hasSupplier ? supplierClear : supplierArrow
                                onTapped: root.pickSupplier()
                                onSubmitted: root.pickSupplier()
                                Component {
                                    id: supplierClear
                                    ToolButton {
                                        objectName: "supplierClear"
                                        implicitWidth: 40
                                        implicitHeight: 40
                                        Accessible.name: L10n.delete_
                                        onClicked: form.clearSupplier()
                                        contentItem: TvIcon {
                                            name: "close"
                                            size: 20
                                            color: TvThemeX.tv.muted
                                        }
                                    }
                                }
                                Component {
                                    id: supplierArrow
                                    TvIcon {
                                        name: "arrow_drop_down"
                                        size: 24
                                        color: TvThemeX.tv.muted
                                    }
                                }
                            }
                            TvText {
                                objectName: "supplierHint"
                                Layout.fillWidth: true
                                Layout.topMargin: -8
                                visible: root.type === "entry" && form.hasSupplier
                                horizontalAlignment: Text.AlignLeft
                                text: L10n.supplierBonHint
                                textStyle: TvThemeX.text.bodySmall
                                color: TvThemeX.tv.muted
                                wrapMode: Text.Wrap
                            }

                            TvTextField {
                                objectName: "customerField"
                                Layout.fillWidth: true
                                visible: root.type === "delivery"
                                label: L10n.customer
                                text: form.partyName
                                textCapitalization: "words"
                                validator: () => form.customerError
                                onEdited: text => form.partyName = text
                            }
                            TvTextField {
                                objectName: "customerPhoneField"
                                Layout.fillWidth: true
                                visible: root.type === "delivery"
                                label: L10n.customerPhone + " (" + L10n.optional + ")"
                                text: form.partyPhone
                                keyboardType: "phone"
                                onEdited: text => form.partyPhone = text
                            }
                            TvTextField {
                                objectName: "deliveryAddressField"
                                Layout.fillWidth: true
                                visible: root.type === "delivery"
                                label: L10n.deliveryAddress + " (" + L10n.optional + ")"
                                text: form.deliveryAddress
                                onEdited: text => form.deliveryAddress = text
                            }

                            ColumnLayout {
                                Layout.fillWidth: true
                                visible: form.reasons.length > 0
                                spacing: 8
                                TvText {
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignLeft
                                    text: L10n.reason
                                    textStyle: TvThemeX.text.labelLarge
                                }
                                Flow {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Repeater {
                                        model: form.reasons
                                        delegate: ChoiceChipWithCheck {
                                            id: reasonChip
                                            required property var modelData
                                            objectName: "reason_" + reasonChip.modelData.value
                                            label: reasonChip.modelData.text
                                            selected: reasonChip.modelData.selected
                                            onClicked: form.chooseReason(reasonChip.modelData.value)
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // The lines.
                    TvCard {
                        objectName: "documentLinesCard"
                        Layout.fillWidth: true
                        implicitHeight: linesColumn.implicitHeight + 32
                        ColumnLayout {
                            id: linesColumn
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 16
                            spacing: 12

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                TvText {
                                    objectName: "linesTitle"
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignLeft
                                    text: form.linesTitle
                                    textStyle: TvThemeX.text.titleSmall
                                    weight: 700
                                    elide: Text.ElideRight
                                }
                                Button {
                                    id: addButton
                                    objectName: "addLine"
                                    flat: true
                                    implicitHeight: 44
                                    Accessible.name: L10n.addLine
                                    onClicked: root.pickProduct()
                                    contentItem: Row {
                                        spacing: 6
                                        TvIcon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: "add"
                                            size: 20
                                            color: TvThemeX.colors.primary
                                        }
                                        TvText {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: L10n.addLine
                                            textStyle: TvThemeX.text.labelLarge
                                            weight: 600
                                            color: TvThemeX.colors.primary
                                        }
                                    }
                                }
                            }

                            ScanSearchField {
                                objectName: "documentScanField"
                                Layout.fillWidth: true
                                hint: L10n.barcodeHint
                                clearOnSubmit: true
                                onCode: code => form.addCode(code)
                            }

                            TvText {
                                objectName: "noLines"
                                Layout.fillWidth: true
                                Layout.topMargin: 12
                                Layout.bottomMargin: 12
                                visible: form.lineCount === 0
                                horizontalAlignment: Text.AlignHCenter
                                text: L10n.noLines
                                textStyle: TvThemeX.text.bodyMedium
                                color: TvThemeX.tv.muted
                                wrapMode: Text.Wrap
                            }

                            Repeater {
                                model: form.lines
                                delegate: DocumentLineEditor {
                                    id: lineEditor
                                    required property var model
                                    objectName: "documentLine"
                                    Layout.fillWidth: true
                                    line: lineEditor.model
                                    amountLabel: form.amountLabel
                                    amountSymbol: form.symbol
                                    onQtyEdited: text => form.setLineQty(lineEditor.model.key, text)
                                    onAmountEdited: text => form.setLineAmount(lineEditor.model.key, text)
                                    onLotEdited: text => form.setLineLot(lineEditor.model.key, text)
                                    onRemoveRequested: form.removeLine(lineEditor.model.key)
                                    onExpiryRequested: {
                                        expiry.lineKey = lineEditor.model.key
                                        // qmllint disable type
                                        expiry.openOn(form.expiryStart(lineEditor.model.key), form.expiryFirst(), form.expiryLast())
                                        // qmllint enable type
                                    }
                                }
                            }

                            Rectangle {
                                Layout.fillWidth: true
                                visible: form.showsTotal
                                implicitHeight: 1
                                color: TvThemeX.tv.line
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                visible: form.showsTotal
                                TvText {
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignLeft
                                    text: L10n.total
                                    textStyle: TvThemeX.text.titleMedium
                                }
                                TvText {
                                    objectName: "documentTotal"
                                    text: form.totalText
                                    textStyle: TvThemeX.text.titleLarge
                                    weight: 700
                                }
                            }
                        }
                    }

                    TvTextField {
                        objectName: "noteField"
                        Layout.fillWidth: true
                        label: L10n.note + " (" + L10n.optional + ")"
                        text: form.note
                        textInputAction: "done"
                        onEdited: text => form.note = text
                    }

                    TvBanner {
                        objectName: "documentFormError"
                        Layout.fillWidth: true
                        visible: form.error.length > 0 && !form.loadFailed
                        tone: TvBannerTone.error
                        text: form.error
                    }
                }
            }
        }

        TvBottomBar {
            Layout.fillWidth: true
            // Save draft takes two fifths of a wide bar and half of a narrow one, Validate the
            // rest; both sides swap in Arabic.
            Item {
                id: actions
                implicitHeight: 48
                Row {
                    width: Math.min(actions.width, 760)
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 12
                    LayoutMirroring.enabled: L10n.rightToLeft
                    LayoutMirroring.childrenInherit: true
                    DocumentOutlinedButton {
                        id: draftButton
                        objectName: "documentSaveDraft"
                        width: Math.round((parent.width - 12) * (parent.width < 520 ? 0.5 : 0.4))
                        iconName: "save"
                        label: L10n.saveDraft
                        enabled: form.loaded && !form.busy
                        onClicked: root.submit(false)
                    }
                    TvPrimaryButton {
                        objectName: "documentValidate"
                        width: parent.width - 12 - draftButton.width
                        label: L10n.validate
                        trailingIcon: "check"
                        loading: form.busy
                        pressAction: form.loaded ? () => root.submit(true) : null
                    }
                }
            }
        }
    }

    DocumentConfirmDialog {
        id: confirm
        parent: Overlay.overlay
        title: L10n.validateTitle
        body: L10n.validateBody
        actionLabel: L10n.validate
        onAccepted: form.confirmValidate()
    }

    DocumentPurchaseSheet {
        id: purchaseSheet
        sheet: form.purchase
        onConfirmed: {
            form.confirmPurchase()
            purchaseSheet.close()
        }
        // Closed without its validate button: nothing is saved.
        onClosed: form.dismissPurchase()
    }

    ExpiryDialog {
        id: expiry
        property int lineKey: -1
        parent: Overlay.overlay
        title: L10n.lotExpiry
        onPicked: day => form.setLineExpiry(expiry.lineKey, day)
    }
}
