pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The variant picker: one tile per variant with its price and stock, highlighted while the cart
// holds it. A tap answers that variant, out-of-stock ones included.
TillPopupBody {
    id: root

    required property VariantSheetState sheet

    bodyWidth: 560
    spacing: 4

    TvText {
        Layout.fillWidth: true

        horizontalAlignment: Text.AlignLeft
        text: root.sheet.title
        textStyle: TvThemeX.text.titleLarge
        weight: 700
        elide: Text.ElideRight
    }
    TvText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        text: L10n.variantChoose
        textStyle: TvThemeX.text.bodySmall
        color: TvThemeX.tv.muted
    }
    GridView {
        id: grid
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.preferredHeight: Math.min(contentHeight, (root.Window.window ? root.Window.window.height * 0.8 : 600) - 120)
        clip: true
        readonly property int columns: Math.max(1, Math.ceil(width / 188))
        cellWidth: width / columns
        cellHeight: 92
        model: root.sheet.tiles
        delegate: TvPressable {
            id: tile
            required property var modelData
            width: grid.cellWidth - 8
            height: 84
            tapAction: () => {
                root.sheet.choose(tile.modelData.id)
                TvPopups.closePopup(root, true)
            }
            Accessible.name: tile.modelData.label
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: tile.modelData.inCart ? TvThemeX.colors.primaryContainer : TvThemeX.colors.surface
                border.width: 1
                border.color: tile.modelData.inCart ? TvThemeX.colors.primary : TvThemeX.tv.line
            }
            Column {
                x: 10
                y: 8
                width: parent.width - 20
                spacing: 2
                TvText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: tile.modelData.label
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textStyle: TvThemeX.text.bodyMedium
                    weight: 600
                }
                TvText {
                    text: tile.modelData.price
                    textStyle: TvThemeX.text.bodyMedium
                    weight: 700
                    color: TvThemeX.colors.primary
                }
                TvText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    visible: tile.modelData.tracksStock
                    text: tile.modelData.stock
                    elide: Text.ElideRight
                    textStyle: TvThemeX.text.bodySmall
                    color: tile.modelData.out ? TvThemeX.tv.danger : TvThemeX.tv.muted
                }
            }
        }
    }
}
