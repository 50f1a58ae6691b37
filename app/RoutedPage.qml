import QtQuick
import Talvorin.App

// One routed page inside its wrappers, outermost first: the PIN gate, the route's own gate, then
// the page's component (found by name). The update gate stands around the whole application
// (TalvorinApp.qml).
Item {
    id: routed

    required property var entry

    PinGate {
        anchors.fill: parent
        RouteGate {
            anchors.fill: parent
            entry: routed.entry
        }
    }
}
