pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Talvorin.Auth
import Talvorin.Theme
import Talvorin.Widgets

// The welcome page's looping "scan": a scanner frame whose line sweeps up and down, a step of
// the product (icon and word) changing every 2.6 s, soft glows and faint icons drifting around
// on a 24 s loop, a dot per step under the frame. It always moves, reduced motion or not: it is
// the page's one picture.
Item {
    id: root

    // [{ icon, text }], at least one.
    property var steps: []
    property int current: 0
    property real scan
    property real sky

    readonly property real side: AuthScreens.scanFrameSide(width, height)
    readonly property real frameX: (width - side) / 2
    readonly property real frameY: Math.max(0, (height - 18 - side) / 2)

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    SequentialAnimation on scan {
        loops: Animation.Infinite
        NumberAnimation {
            from: 0
            to: 1
            duration: 2600
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            from: 1
            to: 0
            duration: 2600
            easing.type: Easing.InOutQuad
        }
    }
    NumberAnimation on sky {
        from: 0
        to: 1
        duration: 24000
        loops: Animation.Infinite
    }
    Timer {
        interval: 2600
        repeat: true
        running: root.steps.length > 1
        onTriggered: root.current = (root.current + 1) % root.steps.length
    }

    // The sky: two glows wandering around the box.
    AuthGlow {
        width: root.side * 2.2
        height: width
        x: root.width / 2 - width / 2 + Math.cos(root.sky * 2 * Math.PI) * root.width * 0.18
        y: root.height / 2 - height / 2 + Math.sin(root.sky * 2 * Math.PI) * root.height * 0.12
        color: Qt.rgba(0.18, 0.45, 0.95, 0.35)
    }
    AuthGlow {
        width: root.side * 1.8
        height: width
        x: root.width / 2 - width / 2 - Math.sin(root.sky * 2 * Math.PI) * root.width * 0.2
        y: root.height / 2 - height / 2 + Math.cos(root.sky * 2 * Math.PI) * root.height * 0.14
        color: Qt.rgba(0.1, 0.8, 0.9, 0.22)
    }

    // Eight faint icons around the frame, their orbit breathing.
    Repeater {
        model: ["shopping_basket", "receipt_long", "qr_code_2", "inventory_2", "point_of_sale", "sell", "insights", "storefront"]
        TvIcon {
            id: floater
            required property string modelData
            required property int index
            readonly property real angle: floater.index / 8 * 2 * Math.PI + root.sky * 2 * Math.PI * 0.25
            readonly property real orbit: root.side * (0.78 + 0.08 * Math.sin(root.sky * 2 * Math.PI * 2 + floater.index))
            name: floater.modelData
            size: 32
            color: "white"
            opacity: 0.06 + 0.16 * (0.5 + 0.5 * Math.sin(root.sky * 2 * Math.PI * 3 + floater.index * 1.7))
            x: root.width / 2 + Math.cos(floater.angle) * floater.orbit * 1.25 - 16
            y: root.frameY + root.side / 2 + Math.sin(floater.angle) * floater.orbit * 0.8 - 16
        }
    }

    // The frame's content: the current step.
    Item {
        id: frame
        x: root.frameX
        y: root.frameY
        width: root.side
        height: root.side

        Repeater {
            model: root.steps
            Item {
                id: stepItem
                required property var modelData
                required property int index
                readonly property bool shown: stepItem.index === root.current

                anchors.fill: parent
                opacity: stepItem.shown ? 1 : 0
                scale: stepItem.shown ? 1 : 0.7
                visible: opacity > 0
                Behavior on opacity {
                    NumberAnimation {
                        duration: 450
                    }
                }
                Behavior on scale {
                    NumberAnimation {
                        duration: 450
                        easing.type: Easing.OutBack
                        easing.overshoot: 1.4
                    }
                }

                Rectangle {
                    id: disc
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: (parent.height - height) / 2 - 16
                    width: root.side * 0.42
                    height: width
                    radius: width / 2
                    color: Qt.rgba(1, 1, 1, 0.12)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.18)
                    TvIcon {
                        anchors.centerIn: parent
                        name: stepItem.modelData.icon
                        size: root.side * 0.24
                        color: "white"
                    }
                }
                TvText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: disc.bottom
                    anchors.topMargin: 12
                    width: parent.width - 16
                    text: stepItem.modelData.text
                    textStyle: TvThemeX.text.titleMedium
                    weight: 700
                    letterSpacing: 0.6
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        // The corner brackets.
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: "white"
                strokeWidth: 4
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                startX: 2; startY: 2 + root.side * 0.16
                PathLine { x: 2; y: 2 }
                PathLine { x: 2 + root.side * 0.16; y: 2 }
                PathMove { x: root.side - 2 - root.side * 0.16; y: 2 }
                PathLine { x: root.side - 2; y: 2 }
                PathLine { x: root.side - 2; y: 2 + root.side * 0.16 }
                PathMove { x: root.side - 2; y: root.side - 2 - root.side * 0.16 }
                PathLine { x: root.side - 2; y: root.side - 2 }
                PathLine { x: root.side - 2 - root.side * 0.16; y: root.side - 2 }
                PathMove { x: 2 + root.side * 0.16; y: root.side - 2 }
                PathLine { x: 2; y: root.side - 2 }
                PathLine { x: 2; y: root.side - 2 - root.side * 0.16 }
            }
        }

        // The scan line with its glow band.
        Item {
            x: root.side * 0.06
            width: root.side * 0.88
            height: 28
            y: root.side * (0.12 + 0.76 * root.scan) - height / 2
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: Qt.rgba(0.25, 0.6, 1, 0)
                    }
                    GradientStop {
                        position: 0.5
                        color: Qt.rgba(0.25, 0.6, 1, 0.35)
                    }
                    GradientStop {
                        position: 1
                        color: Qt.rgba(0.25, 0.6, 1, 0)
                    }
                }
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 2
                radius: 1
                color: "white"
            }
        }
    }

    // One dot per step, the current one long and blue, just above the bottom of the box.
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.height - 6 - height
        spacing: 6
        Repeater {
            model: root.steps.length
            Rectangle {
                id: stepDot
                required property int index
                readonly property bool shown: stepDot.index === root.current
                width: stepDot.shown ? 18 : 6
                height: 6
                radius: 3
                color: stepDot.shown ? "#4D9BFF" : Qt.rgba(1, 1, 1, 0.3)
                Behavior on width {
                    NumberAnimation {
                        duration: 300
                    }
                }
                Behavior on color {
                    ColorAnimation {
                        duration: 300
                    }
                }
            }
        }
    }
}
