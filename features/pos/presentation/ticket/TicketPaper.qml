import QtQuick
import Talvorin.Printing
import Talvorin.Theme
import Talvorin.Widgets

// The receipt on a white sheet with a torn bottom edge and a soft shadow; 6 pixels are added
// under the receipt for the teeth. The sheet is drawn again only when its size changes, the
// shadow follows the theme's shadow colour.
Item {
    id: root

    property var view: null
    // The width of the receipt as it prints.
    property real paperWidth: 384

    readonly property color shadowColor: TvThemeX.colors.shadow.a > 0 ? TvThemeX.colors.shadow : "black"

    implicitWidth: paperWidth
    implicitHeight: preview.implicitHeight + 6

    // The shadow is the box of the sheet moved 4 pixels down and blurred (drawn by the GPU: a
    // blurred canvas path costs a large part of a second a frame in software).
    TvShadow {
        source: body
        offsetY: 4
        blurRadius: 20
        color: Qt.rgba(root.shadowColor.r, root.shadowColor.g, root.shadowColor.b, TvThemeX.dark ? 0.45 : 0.14)
    }
    Item {
        id: body
        width: root.width
        height: root.height - 6
    }

    Canvas {
        id: sheet
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const w = width
            const h = height
            if (w <= 0 || h <= 0)
                return
            const teeth = Math.max(1, Math.min(400, Math.round(w / 12)))
            const step = w / teeth
            ctx.beginPath()
            ctx.moveTo(0, 0)
            ctx.lineTo(w, 0)
            ctx.lineTo(w, h - 6)
            for (let i = teeth - 1; i >= 0; --i) {
                ctx.lineTo(i * step + step / 2, h)
                ctx.lineTo(i * step, h - 6)
            }
            ctx.closePath()
            ctx.fillStyle = "white"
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
