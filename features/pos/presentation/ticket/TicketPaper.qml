import QtQuick
import Talvorin.Printing
import Talvorin.Theme

// The receipt on a white sheet with a torn bottom edge and a soft shadow; 6 pixels are added
// under the receipt for the teeth. The sheet repaints only when the shadow colour changes.
Item {
    id: root

    property var view: null
    // The width of the receipt as it prints.
    property real paperWidth: 384

    implicitWidth: paperWidth
    implicitHeight: preview.implicitHeight + 6

    Canvas {
        id: sheet
        // Room for the blurred shadow around the sheet.
        x: -24
        y: -24
        width: root.width + 48
        height: root.height + 48
        readonly property color shadowColor: TvThemeX.colors.shadow.a > 0 ? TvThemeX.colors.shadow : "black"
        onShadowColorChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        layer.enabled: true
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const w = root.width
            const h = root.height
            if (w <= 0 || h <= 0)
                return
            const teeth = Math.max(1, Math.min(400, Math.round(w / 12)))
            const step = w / teeth
            function outline(dy) {
                ctx.beginPath()
                ctx.moveTo(24, 24 + dy)
                ctx.lineTo(24 + w, 24 + dy)
                ctx.lineTo(24 + w, 24 + h - 6 + dy)
                for (let i = teeth - 1; i >= 0; --i) {
                    ctx.lineTo(24 + i * step + step / 2, 24 + h + dy)
                    ctx.lineTo(24 + i * step, 24 + h - 6 + dy)
                }
                ctx.closePath()
            }
            ctx.save()
            ctx.shadowColor = Qt.rgba(shadowColor.r, shadowColor.g, shadowColor.b, TvThemeX.dark ? 0.45 : 0.14)
            ctx.shadowBlur = 20
            ctx.shadowOffsetY = 4
            ctx.fillStyle = "white"
            outline(0)
            ctx.fill()
            ctx.restore()
            ctx.fillStyle = "white"
            outline(0)
            ctx.fill()
        }
    }

    PrintablePreview {
        id: preview
        objectName: "ticketReceipt"
        view: root.view
        width: root.width
        height: implicitHeight
    }
}
