import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// A card naming the chosen device, tapped to choose another.
TvCard {
    id: root

    property string icon: "print"
    property string title
    property string subtitle
    // The subtitle is a hardware address: always left to right.
    property bool subtitleLeftToRight: false
    signal clicked

    implicitHeight: button.implicitHeight

    ItemDelegate {
        id: button
        objectName: "deviceCard"
        anchors.fill: parent
        implicitHeight: Math.max(72, implicitContentHeight + 24)
        leftPadding: 16
        rightPadding: 16
        Accessible.name: root.title
        onClicked: root.clicked()
        background: Rectangle {
            radius: 12
            color: button.hovered || button.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
        }
        contentItem: RowLayout {
            spacing: 14
            TvIconTile {
                icon: root.icon
                size: 40
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                TvText {
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                    text: root.title
                    textStyle: TvThemeX.text.titleSmall
                    weight: 600
                    elide: Text.ElideRight
                }
                TvText {
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                    // A device address reads left to right, at the start of the line.
                    text: root.subtitleLeftToRight ? "\u2066" + root.subtitle + "\u2069" : root.subtitle
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                }
            }
            TvIcon {
                name: L10n.rightToLeft ? "chevron_left" : "chevron_right"
                size: 22
                color: TvThemeX.tv.faint
            }
        }
    }
}
