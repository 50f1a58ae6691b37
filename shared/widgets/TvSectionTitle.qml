import QtQuick
import Talvorin.Theme

// A section title in the primary colour, across the row.
Item {
    id: root

    property string text

    implicitWidth: title.implicitWidth + 4
    implicitHeight: title.implicitHeight + 8

    TvText {
        id: title
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.right: parent.right
        y: 8
        text: root.text
        textStyle: TvThemeX.text.titleMedium
        color: TvThemeX.colors.primary
        elide: Text.ElideRight
    }
}
