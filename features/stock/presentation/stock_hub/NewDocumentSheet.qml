import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// Delegates reach the ids of this file, which qmllint of this Qt version does not follow.
// qmllint disable unqualified

// "New slip": one row per document type, always entry, exit, delivery, transfer; a row closes
// the sheet with its type, a dismissal with nothing.
StockSheet {
    id: root
    objectName: "newDocumentSheet"

    // {type, icon, titleKey, helpKey} of each type.
    property var choices: []
    signal chosen(string type)

    title: L10n.newDocument

    Repeater {
        model: root.choices
        ItemDelegate {
            id: choice
            required property var modelData
            objectName: "newDocument_" + modelData.type
            Layout.fillWidth: true
            implicitHeight: 72
            Accessible.name: L10n.messages.text(modelData.titleKey)
            onClicked: {
                const type = choice.modelData.type
                root.close()
                root.chosen(type)
            }
            contentItem: RowLayout {
                spacing: 16
                TvIconTile {
                    Layout.leftMargin: 8
                    size: 44
                    icon: choice.modelData.icon
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    TvText {
                        Layout.fillWidth: true
                        text: L10n.messages.text(choice.modelData.titleKey)
                        textStyle: TvThemeX.text.titleSmall
                        weight: 600
                        horizontalAlignment: Text.AlignLeft
                    }
                    TvText {
                        Layout.fillWidth: true
                        text: L10n.messages.text(choice.modelData.helpKey)
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.muted
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
