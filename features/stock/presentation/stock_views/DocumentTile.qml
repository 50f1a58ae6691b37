import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// One row of the stock documents list: the type's icon, the number (the type's title while
// there is none, struck through when cancelled) with its status, what the document is about
// and how many products it holds, and its day. Tapping it opens the document.
ItemDelegate {
    id: root

    // A map of documentTileMap: id, route, status, icon, number, titleKey, cancelled, reasonKey,
    // description, lineCount, date.
    property var tile: ({})

    readonly property string title: root.tile.number ? root.tile.number : root.tile.titleKey ? L10n.messages.text(root.tile.titleKey) : ""
    readonly property string about: root.tile.reasonKey ? L10n.messages.text(root.tile.reasonKey) : (root.tile.description || "")

    implicitHeight: 72
    padding: 0
    Accessible.name: root.title
    onClicked: App.router.push(root.tile.route)

    contentItem: TileBody {
        tile: root.tile
        title: root.title
        about: root.about
    }

    // The row, a component of its own so that its parts can name each other.
    component TileBody: RowLayout {
        id: tileBody
        property var tile: ({})
        property string title
        property string about

        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: 12

        TvIconTile {
            Layout.leftMargin: 16
            size: 44
            icon: tileBody.tile.icon || ""
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            RowLayout {
                id: titleRow
                Layout.fillWidth: true
                spacing: 8
                TvText {
                    objectName: "documentTitle"
                    // As wide as it needs, cut only when the chip would not fit beside it.
                    Layout.preferredWidth: Math.min(implicitWidth, titleRow.width - chip.implicitWidth - titleRow.spacing)
                    text: tileBody.title
                    textStyle: TvThemeX.text.titleSmall
                    // A number reads left to right in every language.
                    textFormat: Text.PlainText
                    font.strikeout: tileBody.tile.cancelled === true
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                DocStatusChip {
                    id: chip
                    status: tileBody.tile.status || "draft"
                }
                Item {
                    Layout.fillWidth: true
                }
            }

            TvText {
                objectName: "documentSubtitle"
                Layout.fillWidth: true
                // In right-to-left the line reads from the right even when it starts with a
                // Latin name.
                text: (L10n.rightToLeft ? "\u200F" : "") + tileBody.about + "  ·  " + L10n.messages.itemsCount(tileBody.tile.lineCount || 0)
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        TvText {
            Layout.rightMargin: 16
            text: tileBody.tile.date || ""
            textStyle: TvThemeX.text.bodySmall
            color: TvThemeX.tv.muted
            textFormat: Text.PlainText
        }
    }
}
