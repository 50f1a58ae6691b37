import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// One line of a product's stock history: in or out, what moved and where, when, how much. A tap
// opens the stock document or the sale behind it.
ItemDelegate {
    id: root

    // {title, subtitle, qty, incoming, route}
    property var movement: ({})

    readonly property color tint: root.movement.incoming ? TvThemeX.tv.success : TvThemeX.tv.danger

    objectName: "movementTile"
    Layout.fillWidth: true
    implicitHeight: Math.max(56, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 4
    rightPadding: 4
    enabled: String(root.movement.route || "").length > 0
    hoverEnabled: enabled
    onClicked: App.router.push(root.movement.route)
    background: Rectangle {
        radius: 8
        color: root.hovered || root.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
    }

    contentItem: RowLayout {
        spacing: 12
        TvIcon {
            // Down towards the start for what came in, up towards the end for what went out.
            name: root.movement.incoming ? (L10n.rightToLeft ? "south_east" : "south_west") : (L10n.rightToLeft ? "north_west" : "north_east")
            size: 22
            color: root.tint
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: root.movement.title || ""
                textStyle: TvThemeX.text.bodyMedium
                weight: 600
                color: TvThemeX.colors.onSurface
                elide: Text.ElideRight
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: root.movement.subtitle || ""
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                elide: Text.ElideRight
            }
        }
        TvText {
            text: root.movement.qty || ""
            textStyle: TvThemeX.text.titleSmall
            weight: 700
            color: root.tint
            LayoutMirroring.enabled: false
            textFormat: Text.PlainText
        }
    }
}
