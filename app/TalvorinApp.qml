import QtQuick
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Talvorin.App
import Talvorin.L10n
import Talvorin.Theme
// The notice layer is loaded by its address, but the kit's types (TvMessenger, which the
// runtime hands the notices) are registered with this import.
import Talvorin.Widgets

// The files of the first screen import the style's module (always Material: prepareQuick) and
// the templates, never QtQuick.Controls: that import would load the controls' own plugin and
// their helpers (QtQuick.Controls.impl) before the first frame, which nothing on it uses.

// The root view of TALVORIN: the theme and language of the preferences around the routed
// pages, the notice layer on top; or, when start-up failed, the error and nothing else.
Item {
    id: root
    objectName: "talvorinApp"

    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    // The popups that pages declare (menus, combo box lists, tooltips) live in the window's
    // overlay, outside this view: the overlay carries the direction and the Material theme and
    // colours for them. Their face is the application's (the bundled faces, loadTvFonts).
    readonly property Item overlay: T.Overlay.overlay
    Binding {
        target: root.overlay
        when: root.overlay !== null
        property: "LayoutMirroring.enabled"
        value: L10n.rightToLeft
    }
    Binding {
        target: root.overlay
        when: root.overlay !== null
        property: "LayoutMirroring.childrenInherit"
        value: true
    }
    Binding {
        target: root.overlay
        when: root.overlay !== null
        property: "Material.theme"
        value: TvThemeX.dark ? Material.Dark : Material.Light
    }
    Binding {
        target: root.overlay
        when: root.overlay !== null
        property: "Material.primary"
        value: TvThemeX.colors.primary
    }
    Binding {
        target: root.overlay
        when: root.overlay !== null
        property: "Material.accent"
        value: TvThemeX.colors.primary
    }
    Binding {
        target: root.overlay
        when: root.overlay !== null
        property: "Material.background"
        value: TvThemeX.colors.surface
    }
    Binding {
        target: root.overlay
        when: root.overlay !== null
        property: "Material.foreground"
        value: TvThemeX.colors.onSurface
    }

    Binding {
        target: TvThemeX
        property: "mode"
        value: App.preferences ? App.preferences.themeMode : "system"
    }
    Binding {
        target: TvThemeX
        property: "language"
        value: L10n.localeCode
    }

    TvThemeScope {
        id: scope
        anchors.fill: parent
        // A change of theme fades over 200 ms.
        Behavior on Material.background {
            ColorAnimation {
                duration: 200
            }
        }

        // The error view is named by its address, so that its types are loaded only when a
        // start fails, not before every first frame.
        Loader {
            id: content
            anchors.fill: parent
            Component.onCompleted: {
                if (App.startupError.length > 0)
                    content.setSource(Qt.resolvedUrl("StartupErrorView.qml"), {
                        error: App.startupError,
                        crashLogPath: App.crashLogPath
                    })
                else
                    content.sourceComponent = routerView
            }
        }
    }

    // The update gate stands around the whole application: its banner above every page, its
    // required-update page in place of all of them (the sections' bar and the sidebar included).
    Component {
        id: routerView
        UpdateGate {
            RouterView {
                anchors.fill: parent
            }
        }
    }

    // The notice layer (and the kit's types it needs) is loaded and built once the first frame
    // is on screen: nothing to announce before it, and loading it would hold up that frame.
    Loader {
        id: noticeLayer
        anchors.fill: parent
        active: false
        asynchronous: true
        source: "qrc:/qt/qml/Talvorin/Widgets/TvNoticeOverlay.qml"
    }
    Connections {
        target: root.Window.window
        enabled: !noticeLayer.active
        function onFrameSwapped() {
            noticeLayerStart.start()
        }
    }
    // Next time round the event loop: the frame's other listeners come first.
    Timer {
        id: noticeLayerStart
        interval: 0
        onTriggered: noticeLayer.active = true
    }
}
