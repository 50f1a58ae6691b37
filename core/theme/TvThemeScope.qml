import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Talvorin.Theme

// The page background and the theme's colours and face for the standard controls inside it.
// Built on the template pane, sized as the style's pane is: its own background replaces the
// style's, so the style's pane (and the elevation effect it loads) would be loaded for nothing.
T.Pane {
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 0
    font: TvThemeX.text.bodyMedium.font

    Material.theme: TvThemeX.dark ? Material.Dark : Material.Light
    Material.primary: TvThemeX.colors.primary
    Material.accent: TvThemeX.colors.primary
    Material.background: TvThemeX.tv.background
    Material.foreground: TvThemeX.colors.onSurface

    background: Rectangle {
        color: TvThemeX.tv.background
    }
}
