import QtQuick
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// A key figure: an icon in a small tile, a label above the figure. The figure counts up from
// 0 once when first shown (900 ms), at once when motion is reduced; `format` writes it.
Rectangle {
    id: root

    property string icon: "insights"
    property string label: ""
    property real value: 0
    property var format: v => String(v)
    // The figure's colour; the scheme's text colour when not set.
    property color figureColor: TvThemeX.colors.onSurface
    // Shown as it is when given (a percentage, a text already written).
    property string fixedText: ""
    property real t: TvMotion.reduced ? 1 : 0

    function written(v: real): string {
        const f = root.format;
        return typeof f === "function" ? f(v) : String(v);
    }

    implicitHeight: 78
    radius: 14
    color: TvThemeX.colors.surface
    border.color: TvThemeX.tv.line
    border.width: 1

    NumberAnimation on t {
        running: !TvMotion.reduced
        from: 0
        to: 1
        duration: 900
        easing.type: Easing.OutCubic
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 10
            color: TvThemeX.colors.primaryContainer
            TvIcon {
                anchors.centerIn: parent
                name: root.icon
                size: 22
                color: TvThemeX.colors.onPrimaryContainer
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            TvText {
                Layout.fillWidth: true
                text: root.label
                textStyle: TvThemeX.text.labelMedium
                color: TvThemeX.tv.muted
                elide: Text.ElideRight
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
            }
            TvText {
                objectName: "kpiFigure"
                Layout.fillWidth: true
                text: root.fixedText !== "" ? root.fixedText : root.written(Math.round(root.value * root.t))
                textFormat: Text.PlainText
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                color: root.figureColor
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
            }
        }
    }
}
