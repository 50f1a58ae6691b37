import QtQuick
import QtQuick.Layouts
import Talvorin.Theme

// The header row of a desktop page: the subtitle, then the actions 8 pixels apart.
Item {
    id: root

    property string subtitle
    default property alias actions: actionRow.data

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 16

    RowLayout {
        id: row
        width: root.width
        spacing: 8

        TvText {
            Layout.fillWidth: true
            text: root.subtitle
            textStyle: TvThemeX.text.bodyMedium
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        RowLayout {
            id: actionRow
            spacing: 8
        }
    }
}
