import QtQuick
import Talvorin.App

// One routed page inside its wrappers, outermost first: the update gate, the PIN gate, the
// route's own gate, then the page's component (found by name).
Item {
    id: routed

    required property var entry

    UpdateGate {
        anchors.fill: parent
        PinGate {
            anchors.fill: parent
            RouteGate {
                anchors.fill: parent
                entry: routed.entry
            }
        }
    }
}
