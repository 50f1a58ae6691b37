pragma ComponentBehavior: Bound
import QtQuick
import Talvorin.Display

// The idle screen's slide show: each picture covers the panel, fetched with the display token's
// header; every 6 s the next one cross-fades in, and each slowly zooms in while it shows. A new
// list starts again at the first picture; one picture stays without any change.
Item {
    id: show
    objectName: "displaySlides"

    property QtObject services
    property string token
    property var names: []
    // The index that follows, from the page's view-model.
    property var next: (index, count) => count > 0 ? (index + 1) % count : 0

    property int index: 0
    onNamesChanged: index = 0

    Timer {
        interval: 6000
        running: show.visible && show.names.length > 1
        repeat: true
        onTriggered: show.index = show.next(show.index, show.names.length)
    }

    Repeater {
        model: show.names
        delegate: DisplayPicture {
            id: slide
            required property string modelData
            required property int index
            readonly property bool current: slide.index === show.index
            anchors.fill: parent
            crop: true
            services: show.services
            token: show.token
            name: slide.modelData
            opacity: slide.current ? 1 : 0
            Behavior on opacity {
                NumberAnimation { duration: 900 }
            }
            onCurrentChanged: if (slide.current) zoom.restart()
            Component.onCompleted: if (slide.current) zoom.restart()
            NumberAnimation {
                id: zoom
                target: slide
                property: "scale"
                from: 1
                to: 1.06
                duration: 7000
            }
        }
    }
}
