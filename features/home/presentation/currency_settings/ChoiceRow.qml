import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// A choice with its flag, its title, what is chosen and a chevron.
ItemDelegate {
    id: root

    property string flag
    property string title
    property string subtitle

    implicitHeight: 64
    leftPadding: 16
    rightPadding: 12
    Accessible.name: title + " " + subtitle
    background: Rectangle {
        radius: 12
        color: root.hovered || root.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
    }
    contentItem: RowLayout {
        spacing: 14
        Text {
            text: root.flag
            font.pixelSize: 26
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
                text: root.subtitle
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                elide: Text.ElideRight
            }
        }
        TvIcon {
            name: L10n.rightToLeft ? "chevron_left" : "chevron_right"
            size: 22
            color: TvThemeX.tv.muted
        }
    }
}
