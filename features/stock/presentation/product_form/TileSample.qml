import QtQuick
import Talvorin.Theme

// How the product's tile looks without a photo: its initials in the colour, on the colour at
// 13 %, 44 square with corners of 8.
Rectangle {
    id: root

    property color tone
    property string initials

    objectName: "tileSample"
    implicitWidth: 44
    implicitHeight: 44
    radius: 8
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.13)
    Accessible.ignored: true

    TvText {
        anchors.centerIn: parent
        text: root.initials
        textStyle: TvThemeX.text.titleSmall
        weight: 700
        color: root.tone
    }
}
