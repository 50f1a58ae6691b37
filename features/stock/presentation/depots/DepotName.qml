import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The name cell of the depot table: a star on the default depot, a warehouse otherwise, then
// the name and, on the default depot, "Default" under it.
RowLayout {
    id: root

    property string name
    property bool isDefault: false

    spacing: 12

    TvIconTile {
        icon: root.isDefault ? "star" : "warehouse"
        size: 34
        strong: root.isDefault
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        TvText {
            Layout.fillWidth: true
            text: root.name
            textStyle: TvThemeX.text.titleSmall
            weight: 600
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        TvText {
            Layout.fillWidth: true
            visible: root.isDefault
            text: L10n.depotDefault
            textStyle: TvThemeX.text.labelSmall
            color: TvThemeX.colors.primary
            horizontalAlignment: Text.AlignLeft
            maximumLineCount: 1
        }
    }
}
