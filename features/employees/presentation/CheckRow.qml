import QtQuick
import QtQuick.Controls
import Talvorin.Theme

// A checkbox whose label starts beside the box in the reading direction, whatever the
// script of the label (a Latin name in Arabic included).
CheckBox {
    id: root

    font: TvThemeX.text.bodyMedium.font
    Accessible.name: text

    contentItem: TvText {
        leftPadding: root.indicator && !root.mirrored ? root.indicator.width + root.spacing : 0
        rightPadding: root.indicator && root.mirrored ? root.indicator.width + root.spacing : 0
        text: root.text
        textStyle: TvThemeX.text.bodyMedium
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }
}
