import QtQuick
import Talvorin.Theme
import Talvorin.Widgets

// The mark and the product word, left to right in every language. onDark: white lettering
// for dark or coloured backgrounds.
Row {
    id: root

    property real size: 40
    property bool onDark: false

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    spacing: 12

    TvLogoMark {
        anchors.verticalCenter: parent.verticalCenter
        size: root.size
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter

        TvText {
            text: "TALVORIN"
            textStyle: TvThemeX.text.titleLarge
            size: 0.42 * root.size
            weight: 600
            letterSpacing: 0.6
            lineHeightFactor: 1.05
            color: root.onDark ? "white" : TvThemeX.colors.onSurface
        }
        TvText {
            text: "MOBILE"
            textStyle: TvThemeX.text.titleLarge
            size: 0.22 * root.size
            weight: 500
            letterSpacing: 3.2
            lineHeightFactor: 1.2
            color: root.onDark ? Qt.rgba(1, 1, 1, 0.7) : TvThemeX.colors.primary
        }
    }
}
