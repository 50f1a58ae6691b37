pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// What can be done with an open order: closes with "open", "move" or "cancel".
TillPopupBody {
    id: root

    property string label

    bodyWidth: 400
    spacing: 4

    TvText {
        Layout.fillWidth: true
        Layout.bottomMargin: 8
        textFormat: Text.PlainText
        text: root.label
        textStyle: TvThemeX.text.titleLarge
        elide: Text.ElideRight
    }
    Repeater {
        model: [{
                "key": "open",
                "icon": "open_in_new",
                "text": L10n.orderOpen,
                "danger": false
            }, {
                "key": "move",
                "icon": "swap_horiz",
                "text": L10n.orderMove,
                "danger": false
            }, {
                "key": "cancel",
                "icon": "block",
                "text": L10n.orderCancel,
                "danger": true
            }]
        ItemDelegate {
            id: row
            required property var modelData
            objectName: "orderMenu_" + modelData.key
            Layout.fillWidth: true
            implicitHeight: 52
            contentItem: RowLayout {
                spacing: 16
                TvIcon {
                    name: row.modelData.icon
                    color: row.modelData.danger ? TvThemeX.tv.danger : TvThemeX.colors.onSurface
                }
                TvText {
                    Layout.fillWidth: true
                    text: row.modelData.text
                    textStyle: TvThemeX.text.bodyLarge
                    color: row.modelData.danger ? TvThemeX.tv.danger : TvThemeX.colors.onSurface
                    elide: Text.ElideRight
                }
            }
            onClicked: TvPopups.closePopup(root, row.modelData.key)
        }
    }
}
