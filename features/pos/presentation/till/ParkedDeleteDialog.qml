import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// "Supprimer « … » ?" for a parked ticket: yes only through the danger button; cancel, Esc and
// a tap outside answer no. Declared inside the parked sheet's popup, so it keeps the keys and a
// plain dimmer (a fading one outlives it when the window closes with the dialog open).
TvFieldDialog {
    id: root

    objectName: "parkedDeleteDialog"
    signal answer(bool yes)

    parent: Overlay.overlay
    focus: true
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }
    maxWidth: 440
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    property bool answered: false
    function ask() {
        root.answered = false
        root.open()
    }
    function finish(yes) {
        if (root.answered)
            return
        root.answered = true
        root.answer(yes)
        root.close()
    }
    onClosed: root.finish(false)

    contentComponent: Component {
        TvText {
            width: 360
            horizontalAlignment: Text.AlignLeft
            text: L10n.parkedDeleteBody
            wrapMode: Text.Wrap
        }
    }

    TextActionButton {
        objectName: "parkedDeleteCancel"
        label: L10n.cancel
        onClicked: root.finish(false)
    }
    Button {
        objectName: "parkedDeleteConfirm"
        font.capitalization: Font.MixedCase
        highlighted: true
        Material.accent: TvThemeX.tv.danger
        text: L10n.delete_
        onClicked: root.finish(true)
    }
}
