import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// One receipt style: a small sketch of the receipt over its name; the chosen one filled with
// the primary container colour and outlined in the primary colour.
TvPressable {
    id: root

    property string ticketStyle
    property string label
    property bool selected: false

    // The paper is white in both themes: the faint ink stays dark.
    readonly property color ink: selected ? TvThemeX.colors.primary : Qt.rgba(0.1, 0.12, 0.16, 0.35)
    readonly property color edge: selected ? TvThemeX.colors.primary : TvThemeX.tv.line

    objectName: "ticket-style-" + ticketStyle
    pressedScale: 0.97
    implicitHeight: body.implicitHeight + 24
    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checked: selected

    Rectangle {
        width: root.width
        height: root.height
        radius: 12
        color: root.selected ? TvThemeX.colors.primaryContainer : TvThemeX.colors.surface
        border.width: root.selected ? 2 : 1
        border.color: root.selected ? TvThemeX.colors.primary : TvThemeX.tv.line
        Behavior on color {
            ColorAnimation {
                duration: TvMotion.reduced ? 0 : 180
                easing.type: Easing.OutQuint
            }
        }

        ColumnLayout {
            id: body
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8

            Canvas {
                id: sketch
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 64
                implicitHeight: 72
                property color ink: root.ink
                property color edge: root.edge
                property bool rtl: L10n.rightToLeft
                property string kind: root.ticketStyle
                onInkChanged: requestPaint()
                onEdgeChanged: requestPaint()
                onRtlChanged: requestPaint()
                onKindChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    const w = width - 16
                    const at = f => 8 + f * w
                    if (rtl) {
                        ctx.translate(width, 0)
                        ctx.scale(-1, 1)
                    }
                    function bar(x0, x1, y, h) {
                        ctx.beginPath()
                        ctx.roundedRect(at(x0), y, at(x1) - at(x0), h, 1.5, 1.5)
                        ctx.fill()
                    }
                    // The paper.
                    ctx.beginPath()
                    ctx.roundedRect(0.5, 0.5, width - 1, height - 1, 4, 4)
                    ctx.fillStyle = "white"
                    ctx.fill()
                    ctx.lineWidth = 1
                    ctx.strokeStyle = edge
                    ctx.stroke()
                    ctx.fillStyle = ink
                    ctx.strokeStyle = ink
                    bar(0.25, 0.75, 8, 4)
                    if (kind === "table") {
                        ctx.strokeRect(8.5, 19.5, w - 1, 33)
                        for (const y of [28.5, 37.5, 45.5]) {
                            ctx.beginPath()
                            ctx.moveTo(8, y)
                            ctx.lineTo(8 + w, y)
                            ctx.stroke()
                        }
                        for (const x of [Math.round(8 + 0.52 * w) + 0.5, Math.round(8 + 0.76 * w) + 0.5]) {
                            ctx.beginPath()
                            ctx.moveTo(x, 19)
                            ctx.lineTo(x, 52)
                            ctx.stroke()
                        }
                        for (const y of [22.5, 31.5, 40, 48]) {
                            bar(0.07, 0.42, y, 2)
                            bar(0.59, 0.71, y, 2)
                            bar(0.82, 0.94, y, 2)
                        }
                    } else {
                        for (const y of [19.5, 52.5]) {
                            ctx.beginPath()
                            ctx.moveTo(8, y)
                            ctx.lineTo(8 + w, y)
                            ctx.stroke()
                        }
                        for (const y of [25, 34, 43]) {
                            bar(0, 0.55, y, 3)
                            bar(0.78, 1, y, 3)
                        }
                    }
                    bar(0, 0.3, 59, 4)
                    bar(0.66, 1, 59, 4)
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: false
                Layout.maximumWidth: body.width
                spacing: 6
                TvIcon {
                    visible: root.selected
                    name: "check_circle"
                    size: 18
                    color: TvThemeX.colors.primary
                }
                TvText {
                    Layout.maximumWidth: body.width - 24
                    text: root.label
                    textStyle: TvThemeX.text.labelLarge
                    weight: 700
                    elide: Text.ElideRight
                    color: root.selected ? TvThemeX.colors.primary : TvThemeX.colors.onSurface
                }
            }
        }
    }
}
