import QtQuick
import Talvorin.Reports
import Talvorin.Theme
import Talvorin.Widgets

// A series over time (bars below 32 points, a line from 32) in the theme's colours; it grows
// once when first shown, and is whole at once when the desktop asks for reduced motion. Always
// laid out left to right, also in Arabic.
TrendPlot {
    id: root

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    implicitHeight: 240
    reducedMotion: TvMotion.reduced
    primary: TvThemeX.colors.primary
    lineColor: TvThemeX.tv.line
    mutedColor: TvThemeX.tv.muted
    inkColor: TvThemeX.colors.onSurface
    surface: TvThemeX.colors.surface
}
