import QtQuick
import QtQuick.Controls
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Widgets

// "Delete this group": yes only through the danger button; cancel and Esc answer no.
TvFieldDialog {
    id: root

    objectName: "optionGroupDeleteDialog"
    maxWidth: 440
    // Keys go to the dialog, not to the editor below: Esc closes the dialog only.
    focus: true
    // A dimmer without the kit's fading: inside the editor, the kit's faded one outlives its
    // popup when the window closes with the dialog open.
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }
    title: L10n.optionGroupDelete

    property bool answered: false
    signal answer(bool yes)

    function ask() {
        root.answered = false
        root.open()
    }
    function finish(yes) {
        if (root.answered)
            return
        root.answered = true
        root.answer(yes)
        root.close()
    }
    onRejected: root.finish(false)
    onClosed: root.finish(false)

    TextActionButton {
        objectName: "optionGroupDeleteCancel"
        label: L10n.cancel
        onClicked: root.finish(false)
    }
    StockFilledButton {
        objectName: "optionGroupDeleteConfirm"
        danger: true
        iconName: "delete"
        label: L10n.delete_
        onClicked: root.finish(true)
    }
}
