import QtQuick

// The camera scanner's two entry points. Declare one in a screen and call
// scanBarcode(context): a promise of the code read, or null when the user leaves without one;
// scanContinuously(context, action): the page stays open and hands every new code to action (a
// function answering a status text, or a promise of one); the promise settles when it closes.
Item {
    id: scanner

    visible: false

    // Made when first used: the camera's types load only when a scan is asked for.
    property Component pageComponent: null

    function open(context, action) {
        const window = context.Window.window
        if (!scanner.pageComponent)
            scanner.pageComponent = Qt.createComponent("BarcodeScannerPage.qml")
        const page = scanner.pageComponent.createObject(window ? window.contentItem : context, {
            "action": action
        })
        return new Promise(resolve => {
            page.finished.connect(code => {
                resolve(code)
                page.destroy()
            })
            page.open()
        })
    }

    function scanBarcode(context) {
        return scanner.open(context, null)
    }

    function scanContinuously(context, action) {
        return scanner.open(context, action).then(() => undefined)
    }
}
