pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Talvorin.Widgets

// The layer of the notices, above every page and popup. The root view places one.
Item {
    id: root

    anchors.fill: parent

    Binding {
        target: TvMessenger
        property: "reducedMotion"
        value: TvMotion.reduced
    }

    function popupLayer() {
        const overlay = Overlay.overlay
        return overlay ? overlay : root
    }

    Component.onCompleted: TvMessenger.overlay = root
    Component.onDestruction: {
        if (TvMessenger.overlay === root)
            TvMessenger.overlay = null
    }

    // The notices sit in the window's popup layer, above pages and popups alike.
    Item {
        parent: root.popupLayer()
        anchors.fill: parent
        z: 10000

        Repeater {
            model: TvMessenger.current ? [TvMessenger.current] : []
            TvTopNotice {
                required property var modelData
                notice: modelData
            }
        }
    }
}
