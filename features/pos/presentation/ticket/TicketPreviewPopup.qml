import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The receipt full screen within 16-pixel margins, to be pinched (or zoomed with Ctrl and the
// wheel) from 1× to 4× and panned.
Popup {
    id: root
    objectName: "ticketPreviewPage"

    property var view: null
    property real paperWidth: 384

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    padding: 0
    font: TvThemeX.text.bodyMedium.font
    onOpened: zoom.scale = 1

    background: Rectangle {
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            ToolButton {
                objectName: "ticketPreviewClose"
                implicitWidth: 48
                implicitHeight: 48
                Accessible.name: L10n.close
                ToolTip.visible: hovered
                ToolTip.text: L10n.close
                onClicked: root.close()
                contentItem: TvIcon {
                    name: "close"
                    color: TvThemeX.colors.onSurface
                }
            }
            TvText {
                Layout.fillWidth: true
                text: L10n.ticketPreview
                textStyle: TvThemeX.text.titleLarge
                weight: 700
            }
        }
        Flickable {
            id: viewer
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            // The receipt keeps the width it prints at: a narrower screen shrinks it to fit
            // between the margins, a wider one centres it; the zoom works on top of that.
            readonly property real fit: Math.min(1, Math.max(0, width - 32) / Math.max(1, root.paperWidth))
            readonly property real shown: fit * zoom.scale
            contentWidth: Math.max(width, root.paperWidth * shown + 32)
            contentHeight: paper.height * shown + 16 + 24
            boundsBehavior: Flickable.StopAtBounds

            Item {
                id: zoom
                property real scale: 1
                width: viewer.contentWidth
                height: viewer.contentHeight
                TicketPaper {
                    id: paper
                    x: Math.max(16, (viewer.contentWidth - root.paperWidth * viewer.shown) / 2)
                    y: 16
                    width: root.paperWidth
                    height: implicitHeight
                    paperWidth: root.paperWidth
                    view: root.view
                    transformOrigin: Item.TopLeft
                    scale: viewer.shown
                }
            }
            PinchHandler {
                id: pinch
                target: null
                property real startScale: 1
                onActiveChanged: if (active)
                    startScale = zoom.scale
                onActiveScaleChanged: zoom.scale = Math.max(1, Math.min(4, pinch.startScale * pinch.activeScale))
            }
            WheelHandler {
                acceptedModifiers: Qt.ControlModifier
                onWheel: event => zoom.scale = Math.max(1, Math.min(4, zoom.scale * (event.angleDelta.y > 0 ? 1.1 : 1 / 1.1)))
            }
        }
    }
}
