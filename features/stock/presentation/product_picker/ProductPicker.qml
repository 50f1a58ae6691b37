import QtQuick

// Asks for one sellable product. Declare one in a screen and call pickProduct(context): a
// promise of the chosen product (its row map: id, name, barcode, …), or null when the sheet is
// closed without one.
Item {
    id: pickers

    visible: false

    property Component sheetComponent: null

    function pickProduct(context) {
        const window = context.Window.window
        if (!pickers.sheetComponent)
            pickers.sheetComponent = Qt.createComponent("ProductPickerSheet.qml")
        const sheet = pickers.sheetComponent.createObject(window ? window.contentItem : context)
        return new Promise(resolve => {
            sheet.finished.connect(product => {
                resolve(product)
                sheet.destroy()
            })
            sheet.open()
        })
    }
}
