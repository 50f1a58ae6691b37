import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The illustration panel of the two-pane sign-in frame: the logo, the cashier scene in all the
// height left, the tagline and its line.
Rectangle {
    id: root

    // The scene runs only while the panel is shown.
    property bool active: true

    radius: 24
    color: TvThemeX.colors.surfaceContainerHigh
    gradient: TvThemeX.dark ? null : lightGradient
    clip: true

    Gradient {
        id: lightGradient
        orientation: Gradient.Horizontal
        GradientStop {
            position: 0
            color: "#E3EEFC"
        }
        GradientStop {
            position: 1
            color: "#F3F7FD"
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 32
        spacing: 12

        TvLogo {
            size: 38
        }
        CashierScene {
            Layout.fillWidth: true
            Layout.fillHeight: true
            running: root.active && root.visible
        }
        TvText {
            Layout.fillWidth: true
            text: L10n.welcomeTagline
            textStyle: TvThemeX.text.headlineSmall
            weight: 700
            wrapMode: Text.Wrap
        }
        TvText {
            Layout.fillWidth: true
            text: L10n.welcomeBody
            textStyle: TvThemeX.text.bodyLarge
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
        }
    }
}
