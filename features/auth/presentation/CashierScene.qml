pragma ComponentBehavior: Bound
import QtQuick
import Talvorin.Auth
import Talvorin.Theme
import Talvorin.Widgets

// A small till at work, on a 7.6 s loop: three products tapped into the cart, the total
// counted up to 51, paid, the ticket printed, a "+51" notice, then the scene fades and starts
// again. The 560 × 440 scene is scaled to fit its box. When the desktop asks for reduced
// motion the loop stops on the finished sale.
Item {
    id: root

    property bool running: true
    // The loop's own position, 0 to 1.
    property real loop

    readonly property real t: TvMotion.reduced ? AuthScreens.cashierFrozenAt() : loop
    readonly property var frame: AuthScreens.cashierFrame(t)

    readonly property var products: [
        { icon: "local_cafe", tint: "#FDE2C8", price: 12 },
        { icon: "emoji_food_beverage", tint: "#D9F2E3", price: 8 },
        { icon: "local_drink", tint: "#FAD4D8", price: 15 },
        { icon: "bakery_dining", tint: "#FBE7B5", price: 4 },
        { icon: "icecream", tint: "#E5DAFB", price: 9 },
        { icon: "water_drop", tint: "#D6ECFB", price: 6 }
    ]
    // The cart lines: the product tapped and its quantity.
    readonly property var lines: [{ product: 0, quantity: 2 }, { product: 2, quantity: 1 }, { product: 3, quantity: 3 }]
    readonly property color blue: "#1E6FD9"
    readonly property color green: "#16A34A"
    readonly property color ink: TvThemeX.colors.onSurface

    implicitWidth: 560
    implicitHeight: 440
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    NumberAnimation on loop {
        from: 0
        to: 1
        duration: 7600
        loops: Animation.Infinite
        running: root.running && !TvMotion.reduced
    }

    Item {
        id: scene
        width: 560
        height: 440
        anchors.centerIn: parent
        scale: Math.min(root.width / 560, root.height / 440)
        opacity: root.frame.opacity

        AuthGlow {
            x: 40
            y: 20
            width: 480
            height: 400
            color: Qt.rgba(0.2, 0.5, 0.95, TvThemeX.dark ? 0.28 : 0.22)
        }

        // The stand.
        Rectangle {
            x: 185
            y: 318
            width: 50
            height: 26
            color: "#4B5563"
        }
        Rectangle {
            x: 140
            y: 342
            width: 140
            height: 10
            radius: 5
            color: "#374151"
        }

        // The tablet.
        Rectangle {
            id: tablet
            x: 20
            y: 48
            width: 380
            height: 272
            radius: 20
            color: "#1F2937"

            Rectangle {
                id: screen
                anchors.fill: parent
                anchors.margins: 10
                radius: 12
                color: TvThemeX.colors.surface
                clip: true

                // Title strip.
                Row {
                    x: 12
                    y: 9
                    spacing: 5
                    Repeater {
                        model: ["#F87171", "#FBBF24", "#34D399"]
                        Rectangle {
                            id: dot
                            required property string modelData
                            width: 8
                            height: 8
                            radius: 4
                            color: dot.modelData
                        }
                    }
                }
                TvText {
                    x: 56
                    y: 5
                    text: "TALVORIN"
                    textStyle: TvThemeX.text.labelSmall
                    weight: 700
                    letterSpacing: 0.8
                }
                TvIcon {
                    x: screen.width - 26
                    y: 5
                    name: "cloud_done"
                    size: 16
                    color: root.blue
                }
                Rectangle {
                    y: 26
                    width: screen.width
                    height: 1
                    color: TvThemeX.tv.line
                }

                // The products.
                Grid {
                    x: 12
                    y: 38
                    columns: 3
                    spacing: 8

                    Repeater {
                        model: root.products
                        Rectangle {
                            id: tile
                            required property var modelData
                            required property int index
                            readonly property real strength: root.frame.taps[tile.index]

                            width: 64
                            height: 92
                            radius: 12
                            color: TvThemeX.colors.surfaceContainerLow
                            border.width: 1 + 1.5 * strength
                            border.color: Qt.tint(TvThemeX.tv.line, Qt.rgba(root.blue.r, root.blue.g, root.blue.b, strength))
                            scale: 1 - 0.07 * strength

                            Rectangle {
                                anchors.horizontalCenter: parent.horizontalCenter
                                y: 10
                                width: 44
                                height: 44
                                radius: 10
                                color: tile.modelData.tint
                                TvIcon {
                                    anchors.centerIn: parent
                                    name: tile.modelData.icon
                                    size: 26
                                    color: "#374151"
                                }
                            }
                            TvText {
                                anchors.horizontalCenter: parent.horizontalCenter
                                y: 62
                                text: String(tile.modelData.price)
                                textStyle: TvThemeX.text.labelLarge
                                weight: 700
                            }
                        }
                    }
                }

                // The cart.
                Rectangle {
                    id: cart
                    x: 232
                    y: 36
                    width: screen.width - 244
                    height: screen.height - 48
                    radius: 12
                    color: TvThemeX.colors.surfaceContainer

                    Column {
                        x: 10
                        y: 10
                        width: cart.width - 20
                        spacing: 6

                        Repeater {
                            model: root.lines
                            Item {
                                id: line
                                required property var modelData
                                required property int index
                                readonly property real progress: root.frame.lines[line.index]

                                width: parent.width
                                height: 22
                                opacity: progress
                                transform: Translate {
                                    x: (1 - line.progress) * 12
                                }
                                TvIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: root.products[line.modelData.product].icon
                                    size: 16
                                    color: TvThemeX.tv.muted
                                }
                                TvText {
                                    x: 22
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "\u00D7" + line.modelData.quantity
                                    textStyle: TvThemeX.text.labelMedium
                                }
                                TvText {
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: String(root.frame.amounts[line.index])
                                    textStyle: TvThemeX.text.labelMedium
                                    weight: 700
                                }
                            }
                        }
                    }

                    Rectangle {
                        x: 10
                        y: cart.height - 78
                        width: cart.width - 20
                        height: 1
                        color: TvThemeX.tv.line
                    }
                    TvIcon {
                        x: 10
                        y: cart.height - 68
                        name: "receipt_long"
                        size: 18
                        color: TvThemeX.tv.muted
                    }
                    TvText {
                        objectName: "sceneTotal"
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        y: cart.height - 70
                        text: String(root.frame.total)
                        textStyle: TvThemeX.text.titleLarge
                        weight: 800
                    }
                    Rectangle {
                        id: pay
                        x: 10
                        y: cart.height - 40
                        width: cart.width - 20
                        height: 30
                        radius: 8
                        color: root.frame.paid ? root.green : root.blue
                        scale: root.frame.payScale
                        Behavior on color {
                            ColorAnimation {
                                duration: 220
                            }
                        }
                        TvIcon {
                            anchors.centerIn: parent
                            name: root.frame.paid ? "check" : "payments"
                            size: 18
                            color: "white"
                        }
                    }
                }
            }
        }

        // The ticket, out of the printer's slot.
        Item {
            x: 436
            y: 180 - height
            width: 88
            height: 160 * root.frame.ticket
            clip: true

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 160
                color: "white"
                border.width: 1
                border.color: "#E5E7EB"

                Column {
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 6
                    TvText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "TALVORIN"
                        textStyle: TvThemeX.text.labelSmall
                        weight: 700
                        color: "#111827"
                    }
                    Repeater {
                        model: [0.9, 0.7, 0.8, 0.6]
                        Rectangle {
                            id: placeholder
                            required property real modelData
                            width: parent.width * placeholder.modelData
                            height: 4
                            radius: 2
                            color: "#D1D5DB"
                        }
                    }
                    TvText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "51"
                        textStyle: TvThemeX.text.titleMedium
                        weight: 800
                        color: "#111827"
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 1
                        Repeater {
                            model: [2, 1, 1, 3, 1, 2, 1, 1, 2, 3, 1, 1, 2, 1, 3, 1, 2, 1]
                            Rectangle {
                                id: bar
                                required property int modelData
                                required property int index
                                width: bar.modelData
                                height: 18
                                color: bar.index % 2 === 0 ? "#111827" : "white"
                            }
                        }
                    }
                }
            }
        }

        // The printer.
        Rectangle {
            x: 416
            y: 176
            width: 128
            height: 96
            radius: 16
            color: "#374151"
            Rectangle {
                x: 16
                y: 6
                width: 96
                height: 6
                radius: 3
                color: "#111827"
            }
            Rectangle {
                x: 18
                y: 70
                width: 10
                height: 10
                radius: 5
                color: root.frame.printerBusy ? root.green : root.blue
            }
            Rectangle {
                x: 40
                y: 72
                width: 70
                height: 6
                radius: 3
                color: "#4B5563"
            }
        }

        // The "paid" notice.
        Item {
            x: 312
            y: 10 + (1 - root.frame.noticeRise) * 10
            width: 120
            height: 48
            opacity: root.frame.noticeOpacity

            TvShadow {
                source: notice
                offsetY: 6
                blurRadius: 18
                color: Qt.rgba(0, 0, 0, 0.16)
            }
            Rectangle {
                id: notice
                anchors.fill: parent
                radius: 14
                color: "white"
                Rectangle {
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    radius: 14
                    color: "#DCFCE7"
                    TvIcon {
                        anchors.centerIn: parent
                        name: "check"
                        size: 18
                        color: root.green
                    }
                }
                TvText {
                    x: 48
                    anchors.verticalCenter: parent.verticalCenter
                    text: "+51"
                    textStyle: TvThemeX.text.titleLarge
                    weight: 800
                    color: "#111827"
                }
            }
        }
    }
}
