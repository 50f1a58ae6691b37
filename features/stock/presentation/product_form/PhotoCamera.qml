import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtMultimedia
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The camera over the whole window for a product photo: the picture, a shutter and a close
// button. A picture taken is written into `folder` and handed over with `taken`; without a
// camera it shows why instead.
Popup {
    id: root

    property string folder
    signal taken(string path)

    objectName: "photoCamera"
    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle {
        color: "black"
    }

    readonly property bool hasCamera: devices.videoInputs.length > 0
    readonly property bool failed: !hasCamera || camera.error !== Camera.NoError

    MediaDevices {
        id: devices
    }

    CaptureSession {
        camera: Camera {
            id: camera
            active: root.opened && root.hasCamera
        }
        imageCapture: ImageCapture {
            id: capture
            onImageSaved: (requestId, path) => {
                root.taken(path)
                root.close()
            }
        }
        videoOutput: viewfinder
    }

    VideoOutput {
        id: viewfinder
        anchors.fill: parent
        visible: !root.failed
        fillMode: VideoOutput.PreserveAspectCrop
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 420)
        visible: root.failed
        spacing: 16
        TvIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "no_photography"
            size: 48
            color: "white"
        }
        TvText {
            objectName: "cameraError"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: L10n.errorUnknown
            textStyle: TvThemeX.text.bodyLarge
            color: "white"
            wrapMode: Text.Wrap
        }
    }

    ToolButton {
        objectName: "cameraClose"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 8
        implicitWidth: 48
        implicitHeight: 48
        ToolTip.visible: hovered
        ToolTip.text: L10n.close
        Accessible.name: L10n.close
        onClicked: root.close()
        contentItem: TvIcon {
            name: "close"
            size: 26
            color: "white"
        }
    }

    RoundButton {
        id: shutter
        objectName: "cameraShutter"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        visible: !root.failed
        enabled: capture.readyForCapture
        implicitWidth: 72
        implicitHeight: 72
        Accessible.name: L10n.takePhoto
        onClicked: capture.captureToFile(root.folder + "/camera_" + Date.now() + ".jpg")
        background: Rectangle {
            radius: 36
            color: "white"
            border.width: 4
            border.color: Qt.rgba(1, 1, 1, 0.5)
            opacity: shutter.down ? 0.8 : 1
        }
        contentItem: Item {}
    }
}
