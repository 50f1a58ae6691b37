import QtQuick
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// A row of the customer card: an icon in the primary colour and a text from outside.
RowLayout {
    id: root

    property string iconName
    property string text

    spacing: 8
    Layout.bottomMargin: 8

    TvIcon {
        Layout.alignment: Qt.AlignTop
        name: root.iconName
        size: 20
        color: TvThemeX.colors.primary
    }
    TvText {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        text: root.text
        wrapMode: Text.Wrap
    }
}
