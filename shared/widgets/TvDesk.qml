pragma Singleton
import QtQuick
import Talvorin.Theme

// The three colours of the desktop parts.
QtObject {
    readonly property color line: TvThemeX.dark ? TvThemeX.tv.line : "#E8ECF2"
    readonly property color surface: TvThemeX.dark ? TvThemeX.colors.surface : "#FFFFFF"
    readonly property color head: TvThemeX.dark ? TvThemeX.tv.background : "#F5F6FA"
}
