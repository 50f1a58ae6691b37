import QtQuick
import QtQuick.Controls.Material
import Talvorin.App
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The root view of TALVORIN: the theme and language of the preferences around the routed
// pages, the notice layer on top; or, when start-up failed, the error and nothing else.
Item {
    id: root
    objectName: "talvorinApp"

    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true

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

        Loader {
            anchors.fill: parent
            sourceComponent: App.startupError.length > 0 ? startupErrorView : routerView
        }
    }

    Component {
        id: routerView
        RouterView {}
    }

    Component {
        id: startupErrorView
        StartupErrorView {
            error: App.startupError
            crashLogPath: App.crashLogPath
        }
    }

    // The notice layer is built right after the first frame: nothing to announce before it.
    Loader {
        anchors.fill: parent
        asynchronous: true
        sourceComponent: Component {
            TvNoticeOverlay {}
        }
    }
}
