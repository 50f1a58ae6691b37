import QtQuick
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme

// The coloured status label of a stock document: the warning colours while a draft, the
// success colours once validated, muted on the line colour when cancelled.
Rectangle {
    id: root

    // The stored status: "draft", "validated" or "cancelled".
    property string status: "draft"

    readonly property string labelKey: StockLook.docStatusLabelKey(root.status)

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: root.status === "validated" ? TvThemeX.tv.successSoft : root.status === "cancelled" ? TvThemeX.tv.line : TvThemeX.tv.warningSoft

    TvText {
        id: label
        anchors.centerIn: parent
        text: L10n.messages.text(root.labelKey)
        textStyle: TvThemeX.text.labelSmall
        color: root.status === "validated" ? TvThemeX.tv.success : root.status === "cancelled" ? TvThemeX.tv.muted : TvThemeX.tv.warning
        maximumLineCount: 1
    }
}
