import QtQuick
import Talvorin.App
import Talvorin.Employees

// The PIN lock around every page. While the till is locked, the page on screen takes no input
// and the lock screen covers the whole window, above the pages and their dialogs; the page
// stays built underneath. It also lets the lock hear the pointer presses of the window (the
// idle time).
Item {
    id: gate

    default property alias content: holder.data
    readonly property PinGateState lock: App.pinGate as PinGateState
    readonly property bool locked: lock !== null && lock.shown
    readonly property var shownWindow: Window.window

    function watchWindow() {
        if (gate.lock && gate.shownWindow)
            gate.lock.watchPresses(gate.shownWindow)
    }
    onShownWindowChanged: watchWindow()
    Component.onCompleted: {
        watchWindow()
        if (gate.lockShown)
            gate.lockBuilt = true
    }

    Item {
        id: holder
        anchors.fill: parent
        enabled: !gate.locked
    }

    // The lock screen, built the first time this gate has it to show and kept from then on.
    // Only the gate of the page on screen shows it.
    readonly property bool lockShown: gate.locked && gate.visible
    property bool lockBuilt: false
    onLockShownChanged: if (gate.lockShown) gate.lockBuilt = true
    Loader {
        id: lockScreen
        active: gate.lockBuilt
        source: "qrc:/qt/qml/Talvorin/Root/PinLockPopup.qml"
    }
    Binding {
        target: lockScreen.item
        when: lockScreen.item !== null
        property: "shown"
        value: gate.lockShown
    }
}
