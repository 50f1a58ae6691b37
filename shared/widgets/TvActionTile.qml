import QtQuick
import Talvorin.Theme
import Talvorin.Widgets

// A tappable tile: an icon over a short label. Without tapAction it is drawn at half opacity
// and does nothing; danger draws it in the danger colours.
TvPressable {
    id: root

    property string icon
    property string label
    property bool danger: false

    readonly property color tileColor: danger ? TvThemeX.tv.danger : TvThemeX.colors.primary
    readonly property color tileBackground: danger ? TvThemeX.tv.dangerSoft : TvThemeX.colors.primaryContainer
    // A label with a space wraps onto two lines; a single word stays on one and shrinks.
    readonly property bool severalWords: label.trim().indexOf(" ") >= 0

    pressedScale: 0.97
    haptic: true
    opacity: interactive ? 1 : 0.5
    implicitWidth: 96
    implicitHeight: box.implicitHeight
    Accessible.name: label
    Accessible.role: Accessible.Button

    Rectangle {
        id: box
        width: root.width
        height: root.height
        implicitHeight: column.implicitHeight + 24
        radius: 12
        color: root.tileBackground

        Column {
            id: column
            x: 8
            y: 12
            width: parent.width - 16
            spacing: 4

            TvIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: root.icon
                size: 24
                color: root.tileColor
            }
            TvText {
                objectName: "tileLabel"
                width: parent.width
                text: root.label
                textStyle: TvThemeX.text.labelMedium
                color: root.tileColor
                horizontalAlignment: Text.AlignHCenter
                wrapMode: root.severalWords ? Text.Wrap : Text.NoWrap
                maximumLineCount: root.severalWords ? 2 : 1
                elide: root.severalWords ? Text.ElideRight : Text.ElideNone
                fontSizeMode: root.severalWords ? Text.FixedSize : Text.HorizontalFit
                minimumPixelSize: 8
                minimumPointSize: 6
            }
        }
    }
}
