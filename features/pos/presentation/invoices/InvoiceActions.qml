import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The two ways documents are made, declared once in the screen that offers them:
// quoteFromCart(context) saves the till's cart as a quote ("Save as quote"), and
// invoiceFromSale(context, customerName, customerPhone, saleId) makes the invoice of a
// completed sale or opens the one it has (the receipt's "Invoice"). Both ask for the customer
// in a small dialog; nothing is written when it is cancelled or the name is blank.
Item {
    id: root

    QuoteSaveState {
        id: quote
        services: App.services
        onSaved: (number, location) => TvMessenger.showSnackBar({
                "text": L10n.messages.quoteSaved(number),
                "actionLabel": L10n.open,
                "onAction": () => App.router.push(location)
            }, TvNoticeTone.done)
        onFailed: TvMessenger.problem(L10n.errorUnknown)
    }
    InvoiceFromSaleState {
        id: invoice
        services: App.services
        onAskCustomer: saleId => invoiceDialog.createObject(root, {
                "saleId": saleId,
                "context": root.context
            })
        onOpen: location => {
            check.lendToOpen("invoices", location)
            App.router.push(location)
        }
        onFailed: TvMessenger.problem(L10n.errorUnknown)
    }
    PermissionCheck {
        id: check
    }
    Component.onDestruction: {
        quote.onScreen = false
        invoice.onScreen = false
    }

    // The screen that asked, for the dialogs and the customer picker.
    property Item context: null
    property string saleName
    property string salePhone

    function quoteFromCart(context) {
        if (!quote.begin())
            return
        root.context = context
        quoteDialog.createObject(root)
    }

    function invoiceFromSale(context, customerName, customerPhone, saleId) {
        root.context = context
        check.requirePermission(context, "invoices").then(allowed => {
            if (!allowed)
                return
            root.saleName = customerName || ""
            root.salePhone = customerPhone || ""
            invoice.lookUp(saleId)
        })
    }

    // Opens the customer picker; gives {id, name, phone} or nothing.
    function pickCustomer() {
        return TvPopups.showTvPopup(root.context, pickerComponent).then(value => value && value.id !== undefined ? value : null)
    }

    Component {
        id: pickerComponent
        CustomerPicker {
            pickMode: true
        }
    }

    // qmllint disable unqualified
    Component {
        id: quoteDialog
        TvFieldDialog {
            id: dialog
            objectName: "quoteDialog"
            parent: Overlay.overlay
            title: L10n.quoteSave
            maxWidth: 440
            modal: true
            closePolicy: Popup.CloseOnEscape
            onClosed: destroy()
            Component.onCompleted: open()
            property var field: null
            function confirm() {
                const text = dialog.field ? dialog.field.text : ""
                dialog.close()
                if (quote.canSave(text))
                    quote.save(text)
            }
            contentComponent: Component {
                ColumnLayout {
                    spacing: 12
                    InvoiceOutlinedButton {
                        objectName: "quoteChooseCustomer"
                        Layout.fillWidth: true
                        iconName: "group"
                        text: L10n.chooseCustomer
                        onClicked: root.pickCustomer().then(customer => {
                            if (!customer || !name)
                                return
                            quote.picked(customer)
                            name.text = customer.name
                        })
                    }
                    // Labelled above the box, so that the label stays when the field is filled.
                    TvTextField {
                        id: name
                        objectName: "quoteCustomer"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 360
                        label: L10n.invoiceCustomer
                        text: quote.initialName()
                        textCapitalization: "words"
                        textInputAction: "done"
                        onEdited: quote.typed()
                        onSubmitted: dialog.confirm()
                        Component.onCompleted: {
                            dialog.field = name
                            input.forceActiveFocus()
                        }
                    }
                }
            }
            Button {
                flat: true
                font.capitalization: Font.MixedCase
                text: L10n.cancel
                onClicked: dialog.close()
            }
            Button {
                objectName: "quoteSaveButton"
                font.capitalization: Font.MixedCase
                highlighted: true
                text: L10n.save
                onClicked: dialog.confirm()
            }
        }
    }

    Component {
        id: invoiceDialog
        TvFieldDialog {
            id: dialog
            objectName: "invoiceDialog"
            parent: Overlay.overlay
            property string saleId
            property Item context: null
            property var fields: ({})
            title: L10n.invoiceMake
            maxWidth: 480
            modal: true
            closePolicy: Popup.CloseOnEscape
            onClosed: destroy()
            Component.onCompleted: open()
            function confirm() {
                const f = dialog.fields
                const name = f.name ? f.name.text : ""
                dialog.close()
                if (invoice.canMake(name))
                    invoice.make(dialog.saleId, name, f.ice.text, f.address.text, f.phone.text)
            }
            contentComponent: Component {
                Flickable {
                    implicitWidth: 400
                    implicitHeight: Math.min(form.implicitHeight, 420)
                    contentHeight: form.implicitHeight
                    contentWidth: width
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ColumnLayout {
                        id: form
                        width: parent.width
                        spacing: 12
                        Component.onCompleted: {
                            dialog.fields = {
                                "name": nameField,
                                "ice": iceField,
                                "address": addressField,
                                "phone": phoneField
                            }
                            nameField.input.forceActiveFocus()
                        }
                        InvoiceOutlinedButton {
                            objectName: "invoiceChooseCustomer"
                            Layout.fillWidth: true
                            iconName: "group"
                            text: L10n.chooseCustomer
                            onClicked: root.pickCustomer().then(customer => {
                                if (!customer || !nameField)
                                    return
                                nameField.text = customer.name
                                if (customer.phone)
                                    phoneField.text = customer.phone
                            })
                        }
                        // Labelled above their boxes: the name and phone come filled in.
                        TvTextField {
                            id: nameField
                            objectName: "invoiceCustomer"
                            Layout.fillWidth: true
                            label: L10n.invoiceCustomer
                            text: root.saleName
                            textCapitalization: "words"
                        }
                        TvTextField {
                            id: iceField
                            objectName: "invoiceIce"
                            Layout.fillWidth: true
                            label: L10n.docIce + " (" + L10n.optional + ")"
                            textDirection: "ltr"
                        }
                        TvTextField {
                            id: addressField
                            objectName: "invoiceAddress"
                            Layout.fillWidth: true
                            label: L10n.docAddress + " (" + L10n.optional + ")"
                        }
                        TvTextField {
                            id: phoneField
                            objectName: "invoicePhone"
                            Layout.fillWidth: true
                            label: L10n.phoneLabel + " (" + L10n.optional + ")"
                            text: root.salePhone
                            keyboardType: "phone"
                            textInputAction: "done"
                            onSubmitted: dialog.confirm()
                        }
                    }
                }
            }
            Button {
                flat: true
                font.capitalization: Font.MixedCase
                text: L10n.cancel
                onClicked: dialog.close()
            }
            Button {
                objectName: "invoiceMakeButton"
                font.capitalization: Font.MixedCase
                highlighted: true
                text: L10n.invoiceMake
                onClicked: dialog.confirm()
            }
        }
    }
    // qmllint enable unqualified
}
