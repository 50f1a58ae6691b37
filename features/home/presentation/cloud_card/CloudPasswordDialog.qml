import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The link with the account's password; the field is emptied whenever the dialog closes.
TvFieldDialog {
    id: root
    objectName: "cloudPasswordDialog"

    property TvPasswordField passwordField: null
    signal confirmed(string password)

    title: L10n.cloudLink
    maxWidth: 440
    focus: true
    closePolicy: Popup.CloseOnEscape

    function confirm() {
        const typed = root.passwordField ? root.passwordField.text : ""
        root.close()
        if (typed.length > 0)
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
    contentComponent: Component {
        ColumnLayout {
            spacing: 12
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: L10n.cloudLinkBody
                textStyle: TvThemeX.text.bodyMedium
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
            TvPasswordField {
                objectName: "cloudPasswordField"
                Layout.fillWidth: true
                label: L10n.passwordLabel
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
        label: L10n.cancel
        onClicked: root.close()
    }
    TextActionButton {
        objectName: "cloudPasswordConfirm"
        label: L10n.cloudLink
        onClicked: root.confirm()
    }
}
