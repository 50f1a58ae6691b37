import QtQuick
import QtQuick.Controls
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Widgets

// The name of a depot to add or to rename: one field, focused at once; Enter or Save confirms,
// Cancel, Esc or a tap outside does not. Tells the typed text and whether it was confirmed.
TvFieldDialog {
    id: root

    // The depot renamed; "" for a new one.
    property string depotId
    property string initial
    property bool answered: false
    signal named(string depotId, bool confirmed, string text)

    objectName: "depotNameDialog"
    maxWidth: 440
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function ask(depotId, initial, title) {
        root.depotId = depotId
        root.initial = initial
        root.title = title
        root.answered = false
        if (root.nameField)
            root.nameField.text = initial
        root.open()
    }
    function finish(confirmed) {
        if (root.answered)
            return
        root.answered = true
        root.named(root.depotId, confirmed, root.nameField ? root.nameField.text : "")
        root.close()
    }
    onOpened: {
        if (root.nameField) {
            root.nameField.text = root.initial
            root.nameField.input.selectAll()
            root.nameField.input.forceActiveFocus()
        }
    }
    onClosed: root.finish(false)

    // Built by the dialog's loader; it reaches the field through the dialog.
    property TvTextField nameField: null

    // qmllint disable unqualified
    contentComponent: Component {
        TvTextField {
            objectName: "depotNameField"
            label: L10n.depotName
            hint: L10n.depotNameHint
            textCapitalization: "sentences"
            textInputAction: "done"
            // depots.name
            maximumLength: 80
            Component.onCompleted: {
                root.nameField = this
                text = root.initial
                input.forceActiveFocus()
            }
            onSubmitted: root.finish(true)
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        objectName: "depotNameCancel"
        label: L10n.cancel
        onClicked: root.finish(false)
    }
    StockFilledButton {
        objectName: "depotNameSave"
        label: L10n.save
        onClicked: root.finish(true)
    }
}
