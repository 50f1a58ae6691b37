import QtQuick
import Talvorin.App
import Talvorin.Home

// The outermost wrapper of every page: the version check's outcome. Nothing while no newer build
// is known; the banner above the page when one is available; the required-update page in place
// of everything when this build may no longer be used. Both are loaded by their address when
// shown, so that the first screen loads none of their controls.
Item {
    id: gate

    default property alias content: holder.data

    UpdateGateState {
        id: gateState
        services: App.services
    }
    readonly property string outcome: gateState.controller ? gateState.controller.outcome : "none"

    Loader {
        id: banner
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        active: gate.outcome === "banner"
        Component.onCompleted: setSource("qrc:/qt/qml/Talvorin/Home/UpdateBanner.qml", {controller: gateState.controller})
    }

    Item {
        id: holder
        anchors.top: banner.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // A required update leaves nothing of the application reachable.
        visible: gate.outcome !== "required"
        enabled: visible
    }

    Loader {
        anchors.fill: parent
        active: gate.outcome === "required"
        Component.onCompleted: setSource("qrc:/qt/qml/Talvorin/Home/UpdateRequiredPage.qml", {controller: gateState.controller})
    }
}
