pragma ComponentBehavior: Bound

import QtQuick
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The category tiles above the products: all categories first, then one tile per category;
// the active one is filled with the accent container colour.
ListView {
    id: root

    // {id, name, imagePath}
    property var categories: []
    // Empty for all categories.
    property string selected
    signal chosen(string categoryId)

    implicitHeight: 92
    orientation: ListView.Horizontal
    spacing: 8
    leftMargin: 12
    rightMargin: 12
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: {
        const tiles = [{
                "id": "",
                "name": L10n.allCategories,
                "imagePath": ""
            }]
        for (let i = 0; i < root.categories.length; ++i)
            tiles.push(root.categories[i])
        return tiles
    }

    delegate: TvPressable {
        id: tile
        required property var modelData
        required property int index
        readonly property bool active: modelData.id === root.selected
        width: 76
        height: 84
        y: 4
        pressedScale: 0.94
        tapAction: () => root.chosen(tile.modelData.id)
        Accessible.name: tile.modelData.name

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: tile.active ? TvThemeX.colors.primaryContainer : TvThemeX.colors.surface
            border.width: tile.active ? 1.6 : 1
            border.color: tile.active ? TvThemeX.colors.primary : TvThemeX.colors.outlineVariant
            Behavior on color {
                ColorAnimation {
                    duration: TvMotion.reduced ? 0 : 180
                    easing.type: Easing.OutCubic
                }
            }
        }
        Column {
            anchors.centerIn: parent
            spacing: 4
            Item {
                width: 50
                height: 50
                anchors.horizontalCenter: parent.horizontalCenter
                TvIcon {
                    anchors.centerIn: parent
                    visible: tile.index === 0
                    name: "grid_view"
                    size: 30
                    color: tile.active ? TvThemeX.colors.primary : TvThemeX.colors.onSurfaceVariant
                }
                ProductAvatar {
                    visible: tile.index > 0
                    size: 50
                    name: tile.modelData.name
                    imagePath: tile.modelData.imagePath
                    toneKey: tile.modelData.id
                }
            }
            TvText {
                width: 68
                horizontalAlignment: Text.AlignHCenter
                text: tile.modelData.name
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: TvThemeX.text.labelMedium
                weight: tile.active ? 700 : 500
                color: tile.active ? TvThemeX.colors.primary : TvThemeX.colors.onSurface
            }
        }
    }
}
