pragma ComponentBehavior: Bound

import QtQuick
import Talvorin.Pos
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The products as picture tiles: width / 124 columns held between 3 and 8, tiles 0.74 as wide
// as high; a product in the cart has an accent border and its quantity in the corner.
GridView {
    id: root

    required property TillProductsModel products
    signal picked(string productId)

    readonly property int columns: Math.max(3, Math.min(8, Math.floor(width / 124)))
    readonly property real gap: 8

    clip: true
    leftMargin: 12
    rightMargin: 12
    topMargin: 4
    bottomMargin: 12
    cellWidth: Math.floor((width - leftMargin - rightMargin) / columns)
    cellHeight: Math.round((cellWidth - gap) / 0.74) + gap
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true
    cacheBuffer: 0
    model: root.products
    // The rows change in place at each keystroke; a list of another length starts at its top.
    Connections {
        target: root.products
        function onCountChanged() {
            root.positionViewAtBeginning()
        }
    }

    delegate: Item {
        id: cell
        required property string productId
        required property string name
        required property string price
        required property string imagePath
        required property var inCart
        required property string inCartText
        required property var look
        width: root.cellWidth
        height: root.cellHeight

        TvPressable {
            id: tile
            objectName: "tillProduct_" + cell.productId
            x: root.gap / 2
            y: root.gap / 2
            width: cell.width - root.gap
            height: cell.height - root.gap
            pressedScale: 0.96
            tapAction: () => root.picked(cell.productId)
            Accessible.name: cell.name

            Rectangle {
                anchors.fill: parent
                radius: 12
                color: TvThemeX.colors.surface
                border.width: cell.inCart > 0 ? 1.6 : 1
                border.color: cell.inCart > 0 ? Qt.rgba(TvThemeX.tv.accent.r, TvThemeX.tv.accent.g, TvThemeX.tv.accent.b, 0.6) : TvThemeX.colors.outlineVariant
            }
            Column {
                x: 6
                y: 6
                width: parent.width - 12
                spacing: 4
                ProductAvatar {
                    size: parent.width
                    name: cell.name
                    imagePath: cell.imagePath
                    product: cell.look
                }
                TvText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: cell.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textStyle: TvThemeX.text.bodySmall
                    weight: 600
                }
                TvText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: cell.price
                    elide: Text.ElideRight
                    textStyle: TvThemeX.text.labelMedium
                    weight: 700
                    color: TvThemeX.tv.accent
                }
            }
            QtyBadge {
                visible: cell.inCart > 0
                text: cell.inCartText
                anchors.top: parent.top
                anchors.topMargin: 4
                anchors.right: parent.right
                anchors.rightMargin: 4
            }
        }
    }
}
