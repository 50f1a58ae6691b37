import QtQuick
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Widgets

// "New category": one name; submitting it confirms. Closes with the typed name, or nothing.
TvFieldDialog {
    id: root

    signal named(string name)

    objectName: "newCategoryDialog"
    title: L10n.newCategory
    maxWidth: 440
    onOpened: {
        if (root.nameField) {
            root.nameField.text = ""
            root.nameField.input.forceActiveFocus()
        }
    }
    onAccepted: root.named(root.nameField ? root.nameField.text : "")

    // Built by the dialog's loader; it reaches the field through the dialog.
    property TvTextField nameField: null

    // qmllint disable unqualified
    contentComponent: Component {
        TvTextField {
            objectName: "categoryName"
            label: L10n.categoryName
            textCapitalization: "sentences"
            textInputAction: "done"
            Component.onCompleted: {
                root.nameField = this
                input.forceActiveFocus()
            }
            onSubmitted: root.accept()
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        label: L10n.cancel
        onClicked: root.reject()
    }
    TextActionButton {
        objectName: "categorySave"
        label: L10n.save
        onClicked: root.accept()
    }
}
