pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// Where a new café order goes: a takeaway order, or one of the free tables (read once when the
// sheet opens). Closes with {tableId, label}; a store without tables offers to add some.
TillPopupBody {
    id: root

    required property var choices

    bodyWidth: 440
    spacing: 12

    TvText {
        text: L10n.chooseTable
        textStyle: TvThemeX.text.headlineSmall
        weight: 700
    }
    Button {
        objectName: "tablePickerTakeaway"
        Layout.fillWidth: true
        font.capitalization: Font.MixedCase
        text: L10n.takeaway
        onClicked: TvPopups.closePopup(root, {
            "tableId": "",
            "label": root.choices.takeaway
        })
    }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: root.choices.tables
            Button {
                required property var modelData
                objectName: "tablePickerTable"
                font.capitalization: Font.MixedCase
                text: modelData.name
                onClicked: TvPopups.closePopup(root, {
                    "tableId": modelData.id,
                    "label": modelData.name
                })
            }
        }
    }
    TextActionButton {
        visible: root.choices.noTables
        label: L10n.tablesAdd
        onClicked: {
            TvPopups.closePopup(root, null)
            App.router.push("/tables/setup")
        }
    }
}
