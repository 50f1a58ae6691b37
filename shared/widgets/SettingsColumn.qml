import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The settings groups one under the other, for the width it is given. From 760 pixels two or
// more groups of one tile are gathered into one group "Général" where the first of them stood.
// While a query finds nothing, it says so instead. entries: groups {title, tiles} and other
// elements {element}, drawn by elementDelegate (the More page's profile card).
ColumnLayout {
    id: root

    property var entries: []
    property Component elementDelegate: null
    // The folded search text of the nearest SettingsQuery around the column.
    property string query: {
        for (let p = root.parent; p; p = p.parent)
            if (p.settingsQueryScope === true)
                return p.query
        return ""
    }

    signal tileTapped(var tile)

    readonly property var arranged: SettingsLayout.arrange(root.entries, root.query, root.width, L10n.groupGeneral)

    spacing: 24

    // qmllint disable unqualified
    Repeater {
        model: root.arranged.noResults ? [] : root.arranged.children
        Item {
            id: entry
            required property var modelData
            readonly property bool isGroup: modelData.tiles !== undefined
            Layout.fillWidth: true
            // From the group's own rule, not its visible: that one also follows this item's, and
            // the two held each other hidden once hidden.
            visible: isGroup ? group.shownTiles.length > 0 : true
            implicitHeight: isGroup ? group.implicitHeight : element.implicitHeight
            SettingsGroup {
                id: group
                visible: entry.isGroup && shownTiles.length > 0
                width: entry.width
                title: entry.isGroup ? entry.modelData.title : ""
                tiles: entry.isGroup ? entry.modelData.tiles : []
                query: root.query
                onTileTapped: tile => root.tileTapped(tile)
            }
            Loader {
                id: element
                active: !entry.isGroup && root.elementDelegate !== null
                width: entry.width
                sourceComponent: root.elementDelegate
            }
        }
    }

    // qmllint enable unqualified

    Item {
        objectName: "settingsNoResults"
        visible: root.arranged.noResults
        Layout.fillWidth: true
        Layout.topMargin: 32
        implicitHeight: nothingFound.implicitHeight
        Column {
            id: nothingFound
            // Anchored to the column's middle: a layout's width is not settled while it appears.
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            TvIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "search_off"
                size: 48
                color: TvThemeX.tv.muted
            }
            TvText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.noResultsTitle
                textStyle: TvThemeX.text.titleMedium
                color: TvThemeX.tv.muted
            }
        }
    }
}
