import QtQuick
import Talvorin.Theme

// The theme's card: no elevation, radius 12; light on 0xFFF5F6FA without border, dark on the
// surface with a 1-pixel line border.
Rectangle {
    radius: 12
    color: TvThemeX.controls.cardColor
    border.width: TvThemeX.controls.cardBorderWidth
    border.color: TvThemeX.controls.cardBorder
}
