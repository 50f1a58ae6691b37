import QtQuick
import QtQuick.Shapes

// A soft round glow: the colour at the centre fading to nothing at the edge of the circle that
// fills the item's smaller side (stretch it with a Scale for an oval).
Shape {
    id: root

    property color color: "white"

    ShapePath {
        strokeColor: "transparent"
        fillGradient: RadialGradient {
            centerX: root.width / 2
            centerY: root.height / 2
            centerRadius: Math.min(root.width, root.height) / 2
            focalX: centerX
            focalY: centerY
            GradientStop {
                position: 0
                color: root.color
            }
            GradientStop {
                position: 1
                color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0)
            }
        }
        PathAngleArc {
            centerX: root.width / 2
            centerY: root.height / 2
            radiusX: Math.min(root.width, root.height) / 2
            radiusY: radiusX
            startAngle: 0
            sweepAngle: 360
        }
    }
}
