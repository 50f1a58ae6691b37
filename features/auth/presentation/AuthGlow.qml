import QtQuick
import QtQuick.Shapes

// A soft round glow: the colour at the centre fading to nothing at the edge.
Shape {
    id: root

    property color color: "white"

    ShapePath {
        strokeColor: "transparent"
        fillGradient: RadialGradient {
            centerX: root.width / 2
            centerY: root.height / 2
            centerRadius: Math.max(root.width, root.height) / 2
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
            radiusX: root.width / 2
            radiusY: root.height / 2
            startAngle: 0
            sweepAngle: 360
        }
    }
}
