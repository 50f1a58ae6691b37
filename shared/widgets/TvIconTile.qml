import QtQuick
import Talvorin.Theme
import Talvorin.Widgets

// A rounded square with an icon at half its size. strong: white on the primary colour, with a
// shadow of the primary colour; otherwise primary on the primary container.
Item {
    id: root

    property string icon
    property real size: 40
    property bool strong: false
    // Colours; when not given, chosen by strong.
    property var color
    property var background

    readonly property color iconColor: color !== undefined ? color : strong ? "white" : TvThemeX.colors.primary
    readonly property color fillColor: background !== undefined ? background : strong ? TvThemeX.colors.primary : TvThemeX.colors.primaryContainer
    readonly property color primary: TvThemeX.colors.primary

    implicitWidth: size
    implicitHeight: size

    TvShadow {
        visible: root.strong
        source: tile
        offsetY: 6
        blurRadius: 16
        color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.28)
    }

    Rectangle {
        id: tile
        anchors.fill: parent
        radius: 12
        color: root.fillColor

        TvIcon {
            anchors.centerIn: parent
            name: root.icon
            size: root.size / 2
            color: root.iconColor
        }
    }
}
