pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The layer of the notices, above every page and popup. The root view places one.
Item {
    id: root

    anchors.fill: parent

    Binding {
        target: TvMessenger
        property: "reducedMotion"
        value: TvMotion.reduced
    }

    function popupLayer() {
        const overlay = Overlay.overlay
        return overlay ? overlay : root
    }

    Component.onCompleted: TvMessenger.overlay = root
    Component.onDestruction: {
        if (TvMessenger.overlay === root)
            TvMessenger.overlay = null
    }

    // The notices sit in the window's popup layer, above pages and popups alike. That layer is
    // outside the root view, so it takes the direction, the theme and the face itself.
    Control {
        parent: root.popupLayer()
        anchors.fill: parent
        z: 10000
        padding: 0
        hoverEnabled: false
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true
        Material.theme: TvThemeX.dark ? Material.Dark : Material.Light
        Material.primary: TvThemeX.colors.primary
        Material.accent: TvThemeX.colors.primary
        Material.background: TvThemeX.colors.surface
        Material.foreground: TvThemeX.colors.onSurface
        font: TvThemeX.text.bodyMedium.font

        Repeater {
            model: TvMessenger.current ? [TvMessenger.current] : []
            TvTopNotice {
                required property var modelData
                notice: modelData
            }
        }
    }
}
