import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// Delegates reach the ids of this file, which qmllint of this Qt version does not follow.
// qmllint disable unqualified

// The stock page's slips: the type chips over the store's documents, newest first.
Item {
    id: root
    objectName: "documentsTab"

    DocumentsTabState {
        id: docs
        services: App.services
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            id: chipsFlick
            Layout.fillWidth: true
            implicitHeight: 56
            contentWidth: Math.max(width, chips.implicitWidth + 32)
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Row {
                id: chips
                x: L10n.rightToLeft ? chipsFlick.contentWidth - width - 16 : 16
                y: 8
                spacing: 8
                Repeater {
                    model: [{ "type": "", "label": L10n.all }, { "type": "entry", "label": L10n.filterEntries },
                        { "type": "exit", "label": L10n.filterExits }, { "type": "delivery", "label": L10n.filterDeliveries },
                        { "type": "transfer", "label": L10n.filterTransfers }]
                    StockChip {
                        id: typeChip
                        required property var modelData
                        objectName: "docType_" + (typeChip.modelData.type || "all")
                        label: typeChip.modelData.label
                        on: docs.type === typeChip.modelData.type
                        onClicked: docs.type = typeChip.modelData.type
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TvSkeleton {
                anchors.fill: parent
                visible: docs.status === "loading"
                rows: 8
            }
            TvText {
                anchors.centerIn: parent
                visible: docs.status === "failed"
                text: L10n.errorUnknown
                textStyle: TvThemeX.text.bodyLarge
                color: TvThemeX.tv.muted
            }
            Flickable {
                anchors.fill: parent
                visible: docs.status === "empty"
                contentHeight: Math.max(height, empty.implicitHeight)
                TvEmptyState {
                    id: empty
                    width: parent.width
                    height: Math.max(implicitHeight, parent.height)
                    icon: "receipt_long"
                    title: L10n.noDocumentsTitle
                    body: L10n.noDocumentsBody
                }
            }
            ListView {
                id: list
                objectName: "documentsList"
                anchors.fill: parent
                visible: docs.status === "ready"
                clip: true
                model: docs.documents
                reuseItems: true
                footer: Item {
                    width: list.width
                    height: 96
                }
                ScrollBar.vertical: ScrollBar {}
                delegate: Column {
                    id: entry
                    required property var tile
                    required property int index
                    width: list.width
                    Rectangle {
                        visible: entry.index > 0
                        x: L10n.rightToLeft ? 0 : 76
                        width: parent.width - 76
                        height: 1
                        color: TvThemeX.tv.line
                    }
                    DocumentTile {
                        width: parent.width
                        tile: entry.tile
                    }
                }
            }
        }
    }
}
