import QtQuick
import Talvorin.Widgets

// Its content fades in and rises 10 pixels into place, once, after delay milliseconds
// (320 ms, or 150 ms without the rise when motion is reduced).
Item {
    id: root

    default property alias content: holder.data
    property int delay: 0
    property real distance: 10
    // 0 to 1.
    property real progress: 0
    readonly property bool started: priv.started
    // Where content given later is to be put.
    readonly property Item contentParent: holder

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    QtObject {
        id: priv
        property bool started: false
        function start() {
            if (started)
                return
            started = true
            animation.start()
        }
    }

    Item {
        id: holder
        width: root.width
        height: root.height
        opacity: root.progress
        transform: Translate {
            y: TvMotion.reduced ? 0 : (1 - root.progress) * root.distance
        }
    }

    NumberAnimation {
        id: animation
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: TvMotion.reduced ? 150 : 320
        easing.type: Easing.OutQuint
    }

    // Destroyed with the view, so a delay that ends after the view has gone does nothing.
    Timer {
        id: delayTimer
        interval: Math.max(1, root.delay)
        onTriggered: priv.start()
    }

    Component.onCompleted: {
        if (root.delay <= 0)
            priv.start()
        else
            delayTimer.start()
    }
}
