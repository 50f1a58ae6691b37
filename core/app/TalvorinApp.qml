import QtQuick
import QtQuick.Controls.Material

// The root view of TALVORIN.
Item {
    id: root
    objectName: "talvorinApp"

    Material.theme: Material.Light

    Rectangle {
        anchors.fill: parent
        color: root.Material.backgroundColor
    }
}
