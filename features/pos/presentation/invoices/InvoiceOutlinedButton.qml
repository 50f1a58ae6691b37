import QtQuick
import QtQuick.Controls
import Talvorin.Theme
import Talvorin.Widgets

// An outlined button with a leading icon, in the primary colour or the given one.
Button {
    id: root

    property string iconName
    property color tint: TvThemeX.colors.primary

    implicitHeight: 48
    implicitWidth: Math.max(120, label.implicitWidth + 64)
    flat: true
    Accessible.name: text

    background: Rectangle {
        radius: 12
        color: root.down ? Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.12) : "transparent"
        border.width: 1
        border.color: root.enabled ? root.tint : TvThemeX.tv.line
    }

    // The icon and the label sit on the button itself: the content item stays empty.
    contentItem: Item {}

    Row {
        anchors.centerIn: parent
        width: Math.min(label.implicitWidth + 28, root.width - 24)
        spacing: 8
        opacity: root.enabled ? 1 : 0.4
        TvIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            size: 20
            color: root.tint
        }
        TvText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 28
            text: root.text
            textStyle: TvThemeX.text.labelLarge
            weight: 600
            color: root.tint
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
