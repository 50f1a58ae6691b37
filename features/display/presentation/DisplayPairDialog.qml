import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The code a customer screen shows and the name it is given here. Enter moves from the code to
// the name and confirms from the name; accepted and rejected are the page's to answer.
TvFieldDialog {
    id: root
    objectName: "displayPairDialog"

    property TextField codeField: null
    property TextField nameField: null
    readonly property string code: codeField ? codeField.text : ""
    readonly property string name: nameField ? nameField.text : ""

    focus: true
    title: L10n.displayPair
    maxWidth: 420
    closePolicy: Popup.CloseOnEscape

    // Empty, the code field holding the dialog's focus before it opens (keys typed during the
    // opening animation land in it).
    function start() {
        if (!root.codeField || !root.nameField)
            return
        root.codeField.text = ""
        root.nameField.text = ""
        root.codeField.focus = true
        root.open()
    }
    onOpened: {
        if (root.codeField && !root.nameField.activeFocus)
            root.codeField.forceActiveFocus()
    }

    // qmllint disable unqualified
    contentComponent: Component {
        ColumnLayout {
            spacing: 12
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: L10n.displayPairHelp
                wrapMode: Text.Wrap
            }
            TextField {
                objectName: "displayCodeField"
                Layout.fillWidth: true
                placeholderText: L10n.displayCode
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator {
                    regularExpression: /[0-9]{0,6}/
                }
                maximumLength: 6
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 28
                font.letterSpacing: 8
                Component.onCompleted: root.codeField = this
                onAccepted: root.nameField.forceActiveFocus()
            }
            TextField {
                objectName: "displayNameField"
                Layout.fillWidth: true
                placeholderText: L10n.displayName
                Component.onCompleted: root.nameField = this
                onAccepted: root.accept()
            }
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        label: L10n.cancel
        onClicked: root.reject()
    }
    TextActionButton {
        objectName: "displayPairConfirm"
        label: L10n.displayPair
        onClicked: root.accept()
    }
}
