import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme

// The stock of a product beside it in a list: the quantity with its unit, and under it an
// "Out of stock" or "Low stock" pill; "—" for a product that does not track stock.
ColumnLayout {
    id: root

    // A product row: trackStock, qtyMilli, minStockMilli, unit.
    property var row: ({})

    readonly property string badge: StockLook.badgeState(root.row)
    readonly property color tint: badge === "out" ? TvThemeX.tv.danger : badge === "low" ? TvThemeX.tv.warning : TvThemeX.colors.onSurface

    spacing: 2

    TvText {
        Layout.alignment: Qt.AlignRight
        text: root.badge === "untracked" ? "—" : StockLook.unitFormat(root.row.unit || "piece", root.row.qtyMilli || 0)
        textStyle: TvThemeX.text.titleMedium
        color: root.badge === "untracked" ? TvThemeX.tv.muted : root.tint
        horizontalAlignment: Text.AlignRight
    }

    Rectangle {
        Layout.alignment: Qt.AlignRight
        visible: root.badge === "out" || root.badge === "low"
        implicitWidth: pill.implicitWidth + 12
        implicitHeight: pill.implicitHeight + 4
        radius: height / 2
        color: root.badge === "out" ? TvThemeX.tv.dangerSoft : TvThemeX.tv.warningSoft

        TvText {
            id: pill
            anchors.centerIn: parent
            text: root.badge === "out" ? L10n.outOfStock : L10n.lowStock
            textStyle: TvThemeX.text.labelSmall
            color: root.tint
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
        }
    }
}
