import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtMultimedia
import Talvorin.App
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The full-screen camera scanner. Without an action it closes with the first code it reads;
// with one (continuous mode) it hands every new code to the action, shows the action's answer
// above its "Done" button and stays open until then. The close button and Esc leave without a
// code. When the camera cannot run, the page shows why instead of the picture.
Popup {
    id: page
    objectName: "barcodeScannerPage"

    // Continuous mode: a function of the code answering a status text (or a promise of one),
    // or nothing.
    property var action: null
    signal finished(var code)

    readonly property bool cameraFailed: camera.error.length > 0

    // Outside the root view: the overlay's popups take the direction, theme and face themselves.
    Material.theme: Material.Dark
    Material.primary: TvThemeX.colors.primary
    Material.accent: TvThemeX.colors.primary
    Material.foreground: "white"
    font: TvThemeX.text.bodyMedium.font

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnEscape
    onClosed: {
        scan.onScreen = false
        camera.stop()
        page.finished(priv.code)
    }

    QtObject {
        id: priv
        property var code: null
    }

    BarcodeScannerPageState {
        id: scan
        services: App.services
        continuous: typeof page.action === "function"
        onFinished: code => {
            priv.code = code
            page.close()
        }
        onAccepted: code => {
            const state = scan
            Promise.resolve(page.action(code)).then(answer => {
                if (state)
                    state.actionFinished(answer === undefined ? null : answer)
            })
        }
    }

    background: Rectangle {
        color: "black"
    }

    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true

        VideoOutput {
            id: viewfinder
            anchors.fill: parent
            visible: !page.cameraFailed
            fillMode: VideoOutput.PreserveAspectCrop
        }

        ScannerCamera {
            id: camera
            videoOutput: viewfinder
            onDetected: values => scan.detect(values)
        }

        ScanWindowShade {
            id: shade
            anchors.fill: parent
            visible: !page.cameraFailed
        }

        TvText {
            x: 32
            width: parent.width - 64
            y: shade.windowY + shade.windowHeight + 32
            visible: !page.cameraFailed
            text: L10n.scanHint
            textStyle: TvThemeX.text.bodyLarge
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        ColumnLayout {
            objectName: "scannerError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 64, 420)
            visible: page.cameraFailed
            spacing: 16

            TvIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "no_photography"
                size: 48
                color: "white"
            }
            TvText {
                Layout.fillWidth: true
                text: camera.error === "denied" ? L10n.cameraDenied : L10n.errorUnknown
                textStyle: TvThemeX.text.bodyLarge
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }

        // The app bar, transparent over the picture.
        RowLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 4
            height: 56
            spacing: 4

            ToolButton {
                objectName: "scannerClose"
                implicitWidth: 48
                implicitHeight: 48
                ToolTip.visible: hovered
                ToolTip.text: L10n.close
                Accessible.name: L10n.close
                onClicked: page.close()
                contentItem: TvIcon {
                    name: "close"
                    size: 24
                    color: "white"
                }
            }
            TvText {
                Layout.fillWidth: true
                text: L10n.scanBarcode
                textStyle: TvThemeX.text.titleLarge
                color: "white"
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "scannerTorch"
                implicitWidth: 48
                implicitHeight: 48
                enabled: camera.torchSupported
                ToolTip.visible: hovered
                ToolTip.text: L10n.torch
                Accessible.name: L10n.torch
                onClicked: camera.toggleTorch()
                contentItem: TvIcon {
                    name: camera.torchOn ? "flash_on" : "flash_off"
                    size: 24
                    color: "white"
                    opacity: camera.torchSupported ? 1 : 0.5
                }
            }
        }

        // Continuous mode: the action's answer and the way out.
        ColumnLayout {
            // 16 from the sides, no wider than a phone's on a desk.
            width: Math.min(parent.width - 32, 560)
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 32
            visible: scan.continuous
            spacing: 12

            Rectangle {
                Layout.fillWidth: true
                visible: scan.hasStatus
                implicitHeight: statusText.implicitHeight + 24
                radius: 12
                color: "white"
                TvText {
                    id: statusText
                    anchors.fill: parent
                    anchors.margins: 12
                    text: scan.status
                    textStyle: TvThemeX.text.bodyLarge
                    color: "black"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.WordWrap
                }
            }
            TvPrimaryButton {
                objectName: "scanDone"
                Layout.fillWidth: true
                label: L10n.scanDone
                pressAction: () => page.close()
            }
        }
    }
}
