import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The question before an expense is removed: it closes with true for the delete button.
Item {
    id: root

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 24

    Keys.onEscapePressed: TvPopups.closePopup(root, false)

    ColumnLayout {
        id: column
        x: 24
        width: root.width - 48
        spacing: 12

        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: L10n.expenseRemoveTitle
            textStyle: TvThemeX.text.titleLarge
            weight: 600
            wrapMode: Text.Wrap
        }
        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: L10n.expenseRemoveBody
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "expenseRemoveCancel"
                flat: true
                font.capitalization: Font.MixedCase
                text: L10n.cancel
                onClicked: TvPopups.closePopup(root, false)
            }
            Button {
                id: removeButton
                objectName: "expenseRemoveConfirm"
                font.capitalization: Font.MixedCase
                text: L10n.delete_
                onClicked: TvPopups.closePopup(root, true)
                background: Rectangle {
                    implicitHeight: 40
                    radius: 20
                    color: TvThemeX.colors.error
                }
                contentItem: TvText {
                    text: removeButton.text
                    weight: 600
                    color: TvThemeX.colors.onError
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }
}
