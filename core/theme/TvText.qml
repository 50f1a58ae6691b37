import QtQuick
import Talvorin.Theme

// A text in one of the theme's styles. Plain text unless the caller asks otherwise: names,
// notes and server notices must never be read as markup.
Text {
    id: root

    property TvTextStyle textStyle: TvThemeX.text.bodyMedium
    // Above 0, they replace the style's weight and size.
    property int weight: 0
    property real size: 0
    // When given (not NaN), replaces the style's letter spacing.
    property real letterSpacing: NaN

    // The line box as a multiple of the size.
    property real lineHeightFactor: textStyle.lineHeight

    readonly property real effectiveSize: size > 0 ? size : textStyle.size

    font: weight > 0 || size > 0 || !isNaN(letterSpacing) ? textStyle.fontWith(weight, size, letterSpacing) : textStyle.font
    color: textStyle.color
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.round(lineHeightFactor * effectiveSize)
    textFormat: Text.PlainText
}
