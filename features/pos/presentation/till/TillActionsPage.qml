import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The buttons tab: the sale's buttons, the till's buttons and the bar that empties the cart.
Flickable {
    id: root

    // {key, active, icon, label, value}
    property var saleEntries: []
    property var tillEntries: []
    // Null: the clear bar is dimmed and does nothing.
    property var clearAction: null
    signal entry(string key)

    contentWidth: width
    contentHeight: column.implicitHeight + 16
    boundsBehavior: Flickable.DragOverBounds
    clip: true

    component Heading: TvText {
        Layout.fillWidth: true
        Layout.topMargin: 12
        textStyle: TvThemeX.text.labelSmall
        weight: 700
        letterSpacing: 0.6
        color: TvThemeX.tv.muted
    }

    // The grids reach the page's width and its entry signal by id.
    // qmllint disable unqualified
    component TileGrid: GridLayout {
        id: grid
        property var entries: []
        property bool muted: false
        Layout.fillWidth: true
        // Cells at most 220 wide, 8 apart.
        columns: Math.max(1, Math.ceil((root.width - 24 + 8) / 228))
        rowSpacing: 8
        columnSpacing: 8
        Repeater {
            model: grid.entries
            TvPressable {
                id: tile
                required property var modelData
                implicitWidth: 160
                implicitHeight: 66
                Layout.fillWidth: true
                Layout.maximumWidth: 220
                Layout.preferredHeight: 66
                pressedScale: 0.96
                tapAction: () => root.entry(tile.modelData.key)
                Accessible.name: tile.modelData.label
                readonly property bool active: tile.modelData.active
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: tile.active ? TvThemeX.colors.primary : grid.muted ? TvThemeX.colors.surfaceContainerLow : TvThemeX.colors.surface
                    border.width: tile.active || grid.muted ? 0 : 1
                    border.color: TvThemeX.tv.line
                    Behavior on color {
                        ColorAnimation {
                            duration: TvMotion.reduced ? 0 : 180
                            easing.type: Easing.OutCubic
                        }
                    }
                }
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 2
                    RowLayout {
                        Layout.fillWidth: true
                        TvIcon {
                            name: tile.modelData.icon
                            size: 22
                            color: tile.active ? "white" : TvThemeX.colors.primary
                        }
                        TvText {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignRight
                            visible: tile.modelData.value.length > 0
                            text: tile.modelData.value
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textStyle: TvThemeX.text.labelSmall
                            weight: 600
                            color: tile.active ? Qt.rgba(1, 1, 1, 0.9) : TvThemeX.tv.muted
                        }
                    }
                    TvText {
                        Layout.fillWidth: true
                        text: tile.modelData.label
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 10
                        maximumLineCount: 1
                        textStyle: TvThemeX.text.labelLarge
                        weight: 600
                        color: tile.active ? "white" : TvThemeX.colors.onSurface
                    }
                }
            }
        }
    }

    // qmllint enable unqualified

    ColumnLayout {
        id: column
        x: 12
        width: root.width - 24
        spacing: 8

        Heading {
            text: L10n.tillGroupSale.toUpperCase()
        }
        TileGrid {
            entries: root.saleEntries
        }
        Heading {
            text: L10n.tillGroupTill.toUpperCase()
        }
        TileGrid {
            entries: root.tillEntries
            muted: true
        }
        TvPressable {
            id: clearBar
            objectName: "tillClearCart"
            implicitWidth: 200
            implicitHeight: 46
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.preferredHeight: 46
            opacity: typeof root.clearAction === "function" ? 1 : 0.45
            tapAction: typeof root.clearAction === "function" ? root.clearAction : null
            Accessible.name: L10n.clearCart
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: TvThemeX.tv.dangerSoft
            }
            Row {
                anchors.centerIn: parent
                spacing: 8
                TvIcon {
                    name: "delete"
                    size: 20
                    color: TvThemeX.tv.danger
                    anchors.verticalCenter: parent.verticalCenter
                }
                TvText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.clearCart
                    elide: Text.ElideRight
                    textStyle: TvThemeX.text.labelLarge
                    weight: 600
                    color: TvThemeX.tv.danger
                }
            }
        }
    }
}
