import QtQuick
import QtQuick.Layouts
import Talvorin.Theme

// A card with a title, a small muted subtitle at the end of the same line, and the chart below.
Rectangle {
    id: root

    property string title: ""
    property string subtitle: ""
    default property alias content: body.data

    implicitHeight: head.implicitHeight + body.implicitHeight + 40
    radius: 14
    color: TvThemeX.colors.surface
    border.color: TvThemeX.tv.line

    RowLayout {
        id: head
        x: 16
        y: 14
        width: parent.width - 32
        TvText {
            Layout.fillWidth: true
            text: root.title
            weight: 700
            elide: Text.ElideRight
        }
        TvText {
            text: root.subtitle
            visible: text !== ""
            textStyle: TvThemeX.text.labelSmall
            color: TvThemeX.tv.muted
        }
    }
    Column {
        id: body
        x: 16
        y: head.y + head.implicitHeight + 12
        width: parent.width - 32
    }
}
