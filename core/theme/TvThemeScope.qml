import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Talvorin.Theme

// The page background and the theme's colours and face for the standard controls inside it.
Pane {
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
