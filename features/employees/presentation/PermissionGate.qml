import QtQuick
import Talvorin.App
import Talvorin.Employees
import Talvorin.Theme

// A page behind a permission: it shows when the current employee may see it (or a manager's
// PIN was given to open it); otherwise an empty page asks for a manager's PIN once, and leaves
// when refused. The decision holds while the page stays open.
Item {
    id: root

    required property var entry
    required property Component page
    // Kept by the answer's callback: it runs after the page may have gone.
    property var alive: ({
            "shown": true
        })

    PermissionGateState {
        id: gate
        services: App.services
        permission: root.entry.gate.permission
        path: root.entry.path ?? ""
    }

    PermissionCheck {
        id: check
    }

    function ask() {
        const alive = root.alive
        check.requirePermission(root, gate.permission).then(allowed => {
            if (!alive.shown)
                return
            if (allowed)
                gate.grant()
            else if (App.router.canPop())
                App.router.pop()
        })
    }

    Component.onCompleted: {
        gate.decide()
        if (!gate.allowed)
            askSoon.start()
    }
    // Once the empty page is on screen.
    Timer {
        id: askSoon
        interval: 0
        onTriggered: root.ask()
    }
    Component.onDestruction: alive.shown = false

    Rectangle {
        anchors.fill: parent
        visible: !gate.allowed
        color: TvThemeX.tv.background
    }

    Loader {
        anchors.fill: parent
        active: gate.allowed
        sourceComponent: root.page
    }
}
