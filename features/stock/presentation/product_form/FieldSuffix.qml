import QtQuick
import Talvorin.Theme

// The short text at the end of a field: the currency symbol or a unit's quantity suffix. Always
// left to right.
TvText {
    id: root

    leftPadding: 4
    rightPadding: 14
    textStyle: TvThemeX.text.bodyLarge
    color: TvThemeX.tv.muted
    LayoutMirroring.enabled: false
}
