import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// Delegates reach the ids of this file, which qmllint of this Qt version does not follow.
// qmllint disable unqualified

// qmllint disable deferred-property-id

// Three counters beside the search field on a wide window: every product, out of stock, low
// stock; each sets the products tab's stock filter (tapped again, back to every product).
RowLayout {
    id: root

    required property ProductsTabState tab

    spacing: 8

    Repeater {
        model: [
            { "filter": "all", "icon": "inventory_2", "label": L10n.productsTotal, "count": root.tab.totalCount, "tone": "#1359A8" },
            { "filter": "out", "icon": "remove_shopping_cart", "label": L10n.outOfStock, "count": root.tab.outCount, "tone": "#C65353" },
            { "filter": "low", "icon": "warning_amber", "label": L10n.alertLowStock, "count": root.tab.lowCount, "tone": "#C17B20" }
        ]
        AbstractButton {
            id: stat
            required property var modelData
            readonly property bool active: root.tab.stockFilter === stat.modelData.filter && stat.modelData.filter !== "all"
            readonly property color tone: stat.modelData.tone
            objectName: "stat_" + stat.modelData.filter
            implicitHeight: 44
            implicitWidth: statRow.implicitWidth + 24
            Accessible.name: stat.modelData.label
            onClicked: root.tab.tapStat(stat.modelData.filter)
            background: Rectangle {
                radius: 12
                border.width: 1.2
                border.color: stat.active ? stat.tone : "transparent"
                color: stat.active ? Qt.rgba(stat.tone.r, stat.tone.g, stat.tone.b, 0.1) : TvThemeX.colors.surface
                Behavior on color {
                    ColorAnimation {
                        duration: TvMotion.reduced ? 0 : 200
                    }
                }
            }
            contentItem: Item {
                RowLayout {
                    id: statRow
                    anchors.centerIn: parent
                    spacing: 10
                    LayoutMirroring.enabled: L10n.rightToLeft
                    TvIcon {
                        name: stat.modelData.icon
                        size: 18
                        color: stat.tone
                    }
                    TvText {
                        text: stat.modelData.label
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.muted
                        maximumLineCount: 1
                    }
                    TvText {
                        text: String(stat.modelData.count)
                        textStyle: TvThemeX.text.titleSmall
                        weight: 800
                        color: stat.modelData.count >= 1 && stat.modelData.filter !== "all" ? stat.tone : TvThemeX.colors.onSurface
                    }
                }
            }
        }
    }
}
