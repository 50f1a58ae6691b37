import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// A yes-or-no question of the café screens: closes with true only through its confirm button;
// Cancel, Esc and a tap outside answer no.
TillPopupBody {
    id: root

    property string title
    property string body
    property string confirmLabel
    property bool danger: false

    bodyWidth: 400
    spacing: 12

    TvText {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: root.title
        textStyle: TvThemeX.text.titleLarge
        wrapMode: Text.Wrap
    }
    TvText {
        Layout.fillWidth: true
        visible: root.body !== ""
        text: root.body
        wrapMode: Text.Wrap
        color: TvThemeX.tv.muted
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 8
        Item {
            Layout.fillWidth: true
        }
        TextActionButton {
            objectName: "cafeQuestionCancel"
            label: L10n.cancel
            onClicked: TvPopups.closePopup(root, false)
        }
        Button {
            objectName: "cafeQuestionConfirm"
            font.capitalization: Font.MixedCase
            highlighted: true
            Material.accent: root.danger ? TvThemeX.tv.danger : TvThemeX.colors.primary
            text: root.confirmLabel
            onClicked: TvPopups.closePopup(root, true)
        }
    }
}
