import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The deletion's confirmation by the account's password; the button does nothing while the
// field is empty. The field is emptied whenever the dialog closes.
TvFieldDialog {
    id: root
    objectName: "deleteAccountDialog"

    property TvPasswordField passwordField: null
    signal confirmed(string password)

    maxWidth: 460
    focus: true
    closePolicy: Popup.CloseOnEscape

    function confirm() {
        if (!root.passwordField || root.passwordField.text.length === 0)
            return
        const typed = root.passwordField.text
        root.close()
        root.confirmed(typed)
    }
    onOpened: {
        if (root.passwordField)
            root.passwordField.input.forceActiveFocus()
    }
    onClosed: {
        if (root.passwordField)
            root.passwordField.text = ""
    }

    // qmllint disable unqualified
    titleComponent: Component {
        RowLayout {
            spacing: 10
            TvIcon {
                name: "delete_forever"
                size: 26
                color: TvThemeX.tv.danger
            }
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: L10n.deleteAccount
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                wrapMode: Text.Wrap
            }
        }
    }
    contentComponent: Component {
        ColumnLayout {
            spacing: 12
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: L10n.deleteAccountBody
                textStyle: TvThemeX.text.bodyMedium
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
            TvPasswordField {
                objectName: "deleteAccountPassword"
                Layout.fillWidth: true
                label: L10n.deleteAccountPassword
                textInputAction: "done"
                Component.onCompleted: {
                    root.passwordField = this
                    input.forceActiveFocus()
                }
                onSubmitted: root.confirm()
            }
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        objectName: "deleteAccountCancel"
        label: L10n.cancel
        onClicked: root.close()
    }
    DangerButton {
        objectName: "deleteAccountConfirm"
        label: L10n.deleteAccountConfirm
        onClicked: root.confirm()
    }
}
