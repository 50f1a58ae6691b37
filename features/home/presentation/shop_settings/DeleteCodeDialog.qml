import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Auth
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The deletion's confirmation by a one-time code: where it was sent, the six boxes with the
// resend, and the button, enabled once six digits were typed.
TvFieldDialog {
    id: root
    objectName: "deleteCodeDialog"

    property QtObject entry: null
    property string channel
    property string target
    property string code
    signal confirmed(string code)

    maxWidth: 460
    focus: true
    closePolicy: Popup.CloseOnEscape

    function ask(channel, target) {
        root.channel = channel
        root.target = target
        root.code = ""
        root.open()
    }
    onClosed: root.code = ""

    // Not a child: the dialog's children are its action buttons.
    property Connections entryWatch: Connections {
        target: root.entry
        function onCompleted(code) {
            root.code = code
        }
        function onTextChanged() {
            const entry = root.entry as CodeEntryState
            if (entry && entry.text.length < 6)
                root.code = ""
        }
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
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: root.channel === "phone" ? L10n.codeSentByWhatsApp : L10n.codeSentByEmail
                textStyle: TvThemeX.text.bodyMedium
                wrapMode: Text.Wrap
            }
            TvText {
                Layout.fillWidth: true
                text: root.target
                textFormat: Text.PlainText
                textStyle: TvThemeX.text.titleMedium
                weight: 700
                color: TvThemeX.colors.primary
                horizontalAlignment: L10n.rightToLeft ? Text.AlignRight : Text.AlignLeft
                LayoutMirroring.enabled: false
            }
            CodeEntry {
                Layout.fillWidth: true
                entry: root.entry as CodeEntryState
                Component.onCompleted: focusField()
            }
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        objectName: "deleteCodeCancel"
        label: L10n.cancel
        onClicked: root.close()
    }
    DangerButton {
        objectName: "deleteCodeConfirm"
        enabled: root.code.length === 6
        label: L10n.deleteAccountConfirm
        onClicked: {
            const typed = root.code
            root.close()
            root.confirmed(typed)
        }
    }
}
