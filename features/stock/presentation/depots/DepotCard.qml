import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// A depot in the narrow layout: its tile (a star on the default one), the name with the
// "Default" pill, the products and the stock value, and its menu. A tap renames it.
TvCard {
    id: root

    // A row of the depots page's state.
    property var depot: ({})
    signal chosen(string entry)

    objectName: "depotCard"
    implicitHeight: row.implicitHeight + 32

    ItemDelegate {
        id: tap
        anchors.fill: parent
        Accessible.name: root.depot.name || ""
        onClicked: root.chosen("rename")
        background: Rectangle {
            radius: 12
            color: tap.hovered || tap.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
        }
    }

    RowLayout {
        id: row
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 14

        TvIconTile {
            icon: root.depot.isDefault ? "star" : "warehouse"
            size: 44
            strong: root.depot.isDefault === true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TvText {
                    Layout.fillWidth: implicitWidth > width
                    Layout.maximumWidth: implicitWidth
                    text: root.depot.name || ""
                    textStyle: TvThemeX.text.titleMedium
                    weight: 600
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Rectangle {
                    visible: root.depot.isDefault === true
                    implicitWidth: pill.implicitWidth + 16
                    implicitHeight: pill.implicitHeight + 4
                    radius: height / 2
                    color: TvThemeX.colors.primaryContainer
                    TvText {
                        id: pill
                        anchors.centerIn: parent
                        text: L10n.depotDefault
                        textStyle: TvThemeX.text.labelSmall
                        color: TvThemeX.colors.primary
                        maximumLineCount: 1
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
            }
            TvText {
                Layout.fillWidth: true
                // Laid out in the language's direction even when a name in another script comes first.
                text: (L10n.rightToLeft ? "\u200F" : "") + (root.depot.cardLine || "")
                textStyle: TvThemeX.text.bodySmall
                weight: 700
                color: TvThemeX.colors.onSurfaceVariant
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
        }
        DepotMenu {
            depot: root.depot
            onChosen: entry => root.chosen(entry)
        }
    }
}
