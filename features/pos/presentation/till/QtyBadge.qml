import QtQuick
import Talvorin.Theme

// The quantity a product already has in the cart: a small rounded badge in the primary colour.
Rectangle {
    id: root

    property string text

    implicitWidth: Math.max(22, label.implicitWidth + 12)
    implicitHeight: 22
    radius: 11
    color: TvThemeX.colors.primary

    TvText {
        id: label
        anchors.centerIn: parent
        text: root.text
        textStyle: TvThemeX.text.labelSmall
        weight: 700
        color: "white"
    }
}
