import QtQuick
// The style's module rather than QtQuick.Controls: the splash is the first screen (see
// TalvorinApp.qml).
import QtQuick.Controls.Material

// "/splash", while the stored session is read at start: the product word in the brand blue on
// white and a small progress bar, the same in every language and theme.
Rectangle {
    id: splash
    objectName: "splashPage"

    property string page
    property string path
    property var arguments: ({})

    // The brand's own blue: the page is white in the dark theme too.
    readonly property color brand: "#1359A8"

    color: "white"
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Column {
        anchors.centerIn: parent
        spacing: 20

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "TALVORIN"
            color: splash.brand
            font.family: "Inter"
            font.pixelSize: 34
            font.weight: Font.Bold
            font.letterSpacing: 2
            textFormat: Text.PlainText
        }
        ProgressBar {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            indeterminate: true
            Material.theme: Material.Light
            Material.accent: splash.brand
        }
    }
}
