import QtQuick
import Talvorin.Theme
import Talvorin.Widgets

// A rounded label with an icon: the product's category, its stock. Without a colour it is drawn
// in the muted text colour on the page's background.
Rectangle {
    id: root

    property string iconName
    property string text
    // A colour of its own; transparent for none.
    property color tint: "transparent"
    // The ground when it has no colour of its own.
    property color ground: TvThemeX.tv.background

    readonly property bool tinted: root.tint.a > 0
    readonly property color foreground: root.tinted ? root.tint : TvThemeX.tv.muted

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    radius: height / 2
    color: root.tinted ? Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.1) : root.ground

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        TvIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            size: 14
            color: root.foreground
        }
        TvText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textStyle: TvThemeX.text.labelMedium
            weight: 600
            color: root.foreground
        }
    }
}
