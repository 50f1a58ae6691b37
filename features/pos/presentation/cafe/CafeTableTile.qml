import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// One table of the room: its name, then the order's amount and age, or "free". The tables page
// fills a taken table with the primary colour (strong); the home block only tints it.
TvPressable {
    id: root

    required property var tile
    property bool strong: true
    property real nameSize: 22

    readonly property bool taken: tile.taken === true
    readonly property color ink: taken && strong ? "white" : taken ? TvThemeX.colors.primary : TvThemeX.colors.onSurface

    pressedScale: 0.95

    Rectangle {
        id: box
        width: root.width
        height: root.height
        radius: 14
        border.width: 1.4
        color: root.taken ? (root.strong ? TvThemeX.colors.primary : TvThemeX.colors.primaryContainer) : TvThemeX.colors.surface
        border.color: root.taken ? (root.strong ? TvThemeX.colors.primary : Qt.lighter(TvThemeX.colors.primary, 1.6)) : TvThemeX.tv.line
        Behavior on color {
            ColorAnimation {
                duration: 220
            }
        }
        Behavior on border.color {
            ColorAnimation {
                duration: 220
            }
        }

        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width - 12
            spacing: 2
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: root.tile.name
                size: root.nameSize
                weight: 700
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                color: root.ink
            }
            TvText {
                Layout.fillWidth: true
                visible: root.taken
                horizontalAlignment: Text.AlignHCenter
                text: root.tile.amount || ""
                size: 15
                weight: 700
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                color: root.taken && root.strong ? "white" : TvThemeX.colors.onSurface
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.taken ? (root.strong ? root.tile.age : root.tile.homeAge) : L10n.tableFree
                textStyle: TvThemeX.text.bodySmall
                elide: Text.ElideRight
                color: root.taken && root.strong ? Qt.rgba(1, 1, 1, 0.7) : root.taken ? TvThemeX.colors.onSurface : TvThemeX.tv.muted
            }
        }
    }
}
