import QtQuick
import QtQuick.Layouts
import Talvorin.Widgets

// One card of the product form: 16 pixels inside, its children across its width, 16 pixels
// after it.
Item {
    id: root

    default property alias content: column.data
    property real spacing: 16

    Layout.fillWidth: true
    Layout.bottomMargin: 16
    implicitHeight: column.implicitHeight + 32

    TvCard {
        anchors.fill: parent
    }
    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: root.spacing
    }
}
