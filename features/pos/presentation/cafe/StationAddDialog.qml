import QtQuick
import QtQuick.Controls
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Widgets

// The name of a new preparation station; saved tells it once the dialog has closed.
TvFieldDialog {
    id: root
    objectName: "stationAddDialog"

    property TvTextField nameField: null
    property bool saving: false
    signal saved(string name)

    focus: true
    title: L10n.stationAdd
    maxWidth: 420
    closePolicy: Popup.CloseOnEscape

    // Empty, and holding the dialog's focus before it opens: keys typed during the opening
    // animation land in the field.
    function start() {
        if (!root.nameField)
            return
        root.nameField.text = ""
        root.saving = false
        root.nameField.input.focus = true
        root.open()
    }
    function save() {
        root.saving = true
        root.close()
    }
    onOpened: {
        if (root.nameField)
            root.nameField.input.forceActiveFocus()
    }
    onClosed: {
        const name = root.nameField ? root.nameField.text : ""
        if (root.nameField)
            root.nameField.text = ""
        if (root.saving)
            root.saved(name)
    }

    // qmllint disable unqualified
    contentComponent: Component {
        TvTextField {
            objectName: "stationAddName"
            label: L10n.stationName
            hint: L10n.stationNameHint
            textCapitalization: "sentences"
            textInputAction: "done"
            Component.onCompleted: root.nameField = this
            onSubmitted: root.save()
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        label: L10n.cancel
        onClicked: root.close()
    }
    TextActionButton {
        objectName: "stationAddSave"
        label: L10n.save
        onClicked: root.save()
    }
}
