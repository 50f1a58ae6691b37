import QtQuick
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// A titled group of settings tiles ({id, icon, title, subtitle, search, route, badge}, see
// SettingsLayout): those the query finds, as a grid of cards from 760 pixels (columns at most
// 300 wide, cells 132 high), else as rows in one card. With none found it takes no space.
ColumnLayout {
    id: root

    property string title
    property var tiles: []
    // The folded search text.
    property string query: ""

    signal tileTapped(var tile)

    readonly property var shownTiles: SettingsLayout.visibleTiles(root.tiles, root.query)
    readonly property bool wide: width >= SettingsLayout.wideFrom
    readonly property int columns: SettingsLayout.gridColumns(width, grid.columnSpacing)

    visible: shownTiles.length > 0
    spacing: 10

    TvText {
        Layout.fillWidth: true
        Layout.leftMargin: 4
        horizontalAlignment: Text.AlignLeft
        text: root.title
        textStyle: TvThemeX.text.labelLarge
        weight: 600
        color: TvThemeX.tv.muted
        elide: Text.ElideRight
    }

    // qmllint disable unqualified
    GridLayout {
        id: grid
        visible: root.wide
        Layout.fillWidth: true
        columns: root.columns
        columnSpacing: 12
        rowSpacing: 12
        Repeater {
            model: root.wide ? root.shownTiles : []
            SettingsTile {
                required property var modelData
                objectName: "settingsTile_" + modelData.id
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: SettingsLayout.cellHeight
                gridMode: true
                iconName: modelData.icon
                title: modelData.title
                subtitle: modelData.subtitle || ""
                badge: modelData.badge || 0
                onTapped: root.tileTapped(modelData)
            }
        }
        // A last row with fewer tiles keeps the cells as wide as the others.
        Repeater {
            model: root.wide && root.shownTiles.length < root.columns ? root.columns - root.shownTiles.length : 0
            Item {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 1
            }
        }
    }

    TvCard {
        visible: !root.wide
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight
        clip: true
        Column {
            id: rows
            width: parent.width
            Repeater {
                model: root.wide ? [] : root.shownTiles
                SettingsTile {
                    required property var modelData
                    required property int index
                    objectName: "settingsTile_" + modelData.id
                    width: rows.width
                    divided: index > 0
                    iconName: modelData.icon
                    title: modelData.title
                    subtitle: modelData.subtitle || ""
                    badge: modelData.badge || 0
                    onTapped: root.tileTapped(modelData)
                }
            }
        }
    }
    // qmllint enable unqualified
}
