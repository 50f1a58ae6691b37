import QtQuick
import Talvorin.App
import Talvorin.Stock
import Talvorin.Theme

// The square picture of a product or a category in every list: its photo from the photo
// folder when it has one that decodes, otherwise its initials on its tone. The initials need
// no file, so long lists show them at once while the photos load.
Item {
    id: root

    // The name whose initials show.
    property string name
    // The stored picture name in the photo folder; null or empty for none.
    property var imagePath: null
    // The side of the square, in logical pixels.
    property real size: 44
    // A product row (its colour, category and parent choose the tone); null for none.
    property var product: null
    // The tone's key when no product decides it (a category picture passes the category id).
    property var toneKey: null

    readonly property color tone: StockLook.avatarTone(root.product, root.toneKey, root.name)
    readonly property bool showsPhoto: photo.ready && !photo.failed && root.storedName.length > 0
    readonly property string storedName: root.imagePath ? String(root.imagePath) : ""

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        visible: !root.showsPhoto
        radius: 8
        color: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, TvThemeX.dark ? 0.28 : 0.13)

        TvText {
            anchors.centerIn: parent
            text: StockLook.initials(root.name)
            textStyle: TvThemeX.text.titleSmall
            weight: 700
            size: StockLook.letterSize(root.size)
            lineHeightFactor: 1
            color: TvThemeX.dark ? StockLook.darkLetter(root.tone) : root.tone
        }
    }

    ProductPhoto {
        id: photo
        anchors.fill: parent
        visible: root.showsPhoto
        radius: 8
        services: App.services
        imagePath: root.storedName
        decodeWidth: StockLook.decodeWidth(root.size, Screen.devicePixelRatio)
    }
}
