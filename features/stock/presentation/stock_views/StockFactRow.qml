import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme

// A label and its value in the product detail body, with an optional pill after the label
// (the default depot, an expiry warning); emphasised for a total.
RowLayout {
    id: root

    property string label
    property string value
    property string badge
    property bool emphasis: false

    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    spacing: 0

    TvText {
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.bottomMargin: 6
        text: root.label
        textStyle: root.emphasis ? TvThemeX.text.titleSmall : TvThemeX.text.bodyMedium
        color: root.emphasis ? TvThemeX.colors.onSurface : TvThemeX.tv.muted
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }

    Rectangle {
        Layout.leftMargin: 6
        visible: root.badge.length > 0
        implicitWidth: pill.implicitWidth + 12
        implicitHeight: pill.implicitHeight + 2
        radius: height / 2
        color: TvThemeX.colors.primaryContainer
        TvText {
            id: pill
            anchors.centerIn: parent
            text: root.badge
            textStyle: TvThemeX.text.labelSmall
            color: TvThemeX.colors.primary
            maximumLineCount: 1
        }
    }

    TvText {
        Layout.leftMargin: 12
        text: root.value
        textStyle: root.emphasis ? TvThemeX.text.titleSmall : TvThemeX.text.bodyMedium
        color: root.emphasis ? TvThemeX.colors.onSurface : TvThemeX.tv.muted
        weight: 600
    }
}
