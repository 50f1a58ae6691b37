import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Auth
import Talvorin.Employees
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The link by a one-time code: where it was sent, the six boxes with the resend, and the
// refusal of a code under them; the dialog stays open until a code is right or it is cancelled.
TvFieldDialog {
    id: root
    objectName: "cloudCodeDialog"

    property CloudCardState cardState: null
    property string channel
    property string target

    title: L10n.cloudLinkCodeTitle
    maxWidth: 460
    focus: true
    closePolicy: Popup.CloseOnEscape

    function ask(channel, target) {
        root.channel = channel
        root.target = target
        root.open()
    }

    // qmllint disable unqualified
    contentComponent: Component {
        ColumnLayout {
            spacing: 12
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
            }
            CodeEntry {
                Layout.fillWidth: true
                entry: root.cardState ? root.cardState.codeEntry as CodeEntryState : null
                Component.onCompleted: focusField()
            }
            TvBanner {
                Layout.fillWidth: true
                visible: root.cardState !== null && root.cardState.codeError.length > 0
                tone: TvBannerTone.error
                text: root.cardState ? root.cardState.codeError : ""
            }
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        objectName: "cloudCodeCancel"
        label: L10n.cancel
        onClicked: root.close()
    }
}
