import QtQuick
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// A statistic: an icon tile, then the label over the value.
TvCard {
    id: root

    property string icon
    property string label
    property string value
    property color accentColor: TvThemeX.colors.primary

    implicitWidth: 160
    implicitHeight: row.implicitHeight + 28

    RowLayout {
        id: row
        x: 16
        width: root.width - 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        TvIconTile {
            icon: root.icon
            size: 40
            color: root.accentColor
            background: Qt.rgba(root.accentColor.r, root.accentColor.g, root.accentColor.b, 0.12)
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            TvText {
                Layout.fillWidth: true
                text: root.label
                textStyle: TvThemeX.text.bodySmall
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            TvText {
                Layout.fillWidth: true
                text: root.value
                textStyle: TvThemeX.text.titleLarge
                size: 22
                weight: 800
                // The box keeps its height while the text shrinks to fit.
                Layout.preferredHeight: lineHeight
                // Shrunk to fit, never enlarged.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                minimumPointSize: 8
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
