import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The password change: the current password, the new one and its confirmation, checked when
// saving. The three fields are emptied whenever the dialog closes, so no password stays behind.
TvFieldDialog {
    id: root
    objectName: "passwordChangeDialog"

    property SettingsPageState pageState: null
    property TvPasswordField currentField: null
    property TvPasswordField nextField: null
    property TvPasswordField confirmField: null

    title: L10n.changePassword
    maxWidth: 440
    focus: true
    closePolicy: Popup.CloseOnEscape

    function save() {
        const a = root.currentField, b = root.nextField, c = root.confirmField
        if (!a || !b || !c || !root.pageState)
            return
        const ok = b.validate() & c.validate()
        if (!ok)
            return
        root.pageState.changePassword(a.text, b.text)
        root.close()
    }
    onOpened: {
        if (root.currentField)
            root.currentField.input.forceActiveFocus()
    }
    onClosed: {
        for (const f of [root.currentField, root.nextField, root.confirmField]) {
            if (f)
                f.text = ""
        }
    }

    // qmllint disable unqualified
    contentComponent: Component {
        ColumnLayout {
            spacing: 12
            TvPasswordField {
                objectName: "currentPasswordField"
                Layout.fillWidth: true
                label: L10n.currentPassword
                Component.onCompleted: {
                    root.currentField = this
                    input.forceActiveFocus()
                }
            }
            TvPasswordField {
                objectName: "newPasswordField"
                Layout.fillWidth: true
                label: L10n.newPasswordLabel
                isNew: true
                validator: text => root.pageState ? root.pageState.newPasswordError(text) : ""
                Component.onCompleted: root.nextField = this
            }
            TvPasswordField {
                objectName: "confirmPasswordField"
                Layout.fillWidth: true
                label: L10n.confirmPasswordLabel
                textInputAction: "done"
                validator: text => root.pageState && root.nextField ? root.pageState.confirmPasswordError(text, root.nextField.text) : ""
                Component.onCompleted: root.confirmField = this
                onSubmitted: root.save()
            }
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        objectName: "passwordChangeCancel"
        label: L10n.cancel
        onClicked: root.close()
    }
    TextActionButton {
        objectName: "passwordChangeSave"
        label: L10n.save
        onClicked: root.save()
    }
}
