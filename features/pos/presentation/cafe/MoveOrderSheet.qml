pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// Where an order goes: one of the free tables (closes with its id); with none free, the way to
// add tables.
TillPopupBody {
    id: root

    property string label
    property var tables: []

    readonly property int columns: Math.max(1, Math.floor((width - 40 + 8) / (120 + 8)))
    readonly property real tileWidth: (width - 40 - 8 * (columns - 1)) / columns

    bodyWidth: 480
    spacing: 8

    TvText {
        Layout.fillWidth: true
        text: L10n.orderMove
        textStyle: TvThemeX.text.titleLarge
    }
    TvText {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        text: L10n.messages.moveFrom(root.label)
        color: TvThemeX.tv.muted
        elide: Text.ElideRight
    }
    Flow {
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: root.tables.length > 0
        spacing: 8
        Repeater {
            model: root.tables
            TvPressable {
                id: tile
                required property var modelData
                objectName: "moveTable"
                width: root.tileWidth
                height: 76
                tapAction: () => TvPopups.closePopup(root, tile.modelData.id)
                Rectangle {
                    width: tile.width
                    height: tile.height
                    radius: 12
                    color: TvThemeX.colors.primaryContainer
                    RowLayout {
                        anchors.centerIn: parent
                        width: parent.width - 16
                        spacing: 6
                        TvIcon {
                            name: "table_restaurant"
                            size: 20
                            color: TvThemeX.colors.primary
                        }
                        TvText {
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: tile.modelData.name
                            weight: 700
                            elide: Text.ElideRight
                            color: TvThemeX.colors.onPrimaryContainer
                        }
                    }
                }
            }
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: 12
        visible: root.tables.length === 0
        spacing: 12
        TvIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "event_seat"
            size: 40
            color: TvThemeX.tv.muted
        }
        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: L10n.noFreeTable
            wrapMode: Text.Wrap
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            flat: true
            font.capitalization: Font.MixedCase
            text: L10n.tablesAdd
            icon.source: ""
            onClicked: {
                TvPopups.closePopup(root, null)
                App.router.push("/tables/setup")
            }
        }
    }
}
