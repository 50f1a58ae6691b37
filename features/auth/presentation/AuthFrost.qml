import QtQuick
import Talvorin.Theme
import Talvorin.Widgets

// The frosted background of the sign-in card in the light theme: a pale blue-grey gradient, a
// soft white glow just above the top edge and a fine grain. Nothing in the dark theme.
Item {
    id: root

    visible: !TvThemeX.dark

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop {
                position: 0
                color: "#EEF2F8"
            }
            GradientStop {
                position: 1
                color: "#E2E8F1"
            }
        }
    }
    AuthGlow {
        width: Math.max(root.width * 0.9, 400)
        height: width
        x: (root.width - width) / 2
        y: -height * 0.5
        color: Qt.rgba(1, 1, 1, 0.9)
        transform: Scale {
            origin.y: 0
            yScale: 0.55
        }
    }
    TvGrain {
        anchors.fill: parent
        density: 40
    }
}
