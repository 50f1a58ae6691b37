import QtQuick
import QtQuick.Controls
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Widgets

// Whether to remove a paired screen; its name (from the service) is shown as plain text.
TvFieldDialog {
    id: root
    objectName: "displayRemoveDialog"

    property string screenId
    property string screenName

    focus: true
    // The name is isolated, so that a name in the other direction keeps the marks around it in
    // place.
    title: L10n.remove + " « \u2068" + root.screenName + "\u2069 » ?"
    maxWidth: 420
    closePolicy: Popup.CloseOnEscape

    TextActionButton {
        label: L10n.cancel
        onClicked: root.reject()
    }
    TextActionButton {
        objectName: "displayRemoveConfirm"
        label: L10n.remove
        onClicked: root.accept()
    }
}
