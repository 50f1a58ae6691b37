import QtQuick
import QtQuick.Controls
import QtMultimedia
import Talvorin.Display
import Talvorin.Widgets

// The idle screen's video: fetched with the display token's header into a file of its own, then
// played muted and looping. A spinner until it plays; the brand mark when it cannot be played.
Item {
    id: panel
    objectName: "displayVideo"

    property QtObject services
    property string token
    property string name

    readonly property bool failed: file.failed || player.error !== MediaPlayer.NoError

    DisplayVideoFile {
        id: file
        services: panel.services
        token: panel.token
        name: panel.name
    }

    MediaPlayer {
        id: player
        source: file.url
        loops: MediaPlayer.Infinite
        videoOutput: output
        audioOutput: AudioOutput {
            muted: true
            volume: 0
        }
        onSourceChanged: if (String(source) !== "") play()
    }

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !panel.failed && player.playbackState !== MediaPlayer.PlayingState
        running: visible
        palette.dark: "white"
    }

    TvLogoMark {
        anchors.centerIn: parent
        visible: panel.failed
        size: 96
    }
}
