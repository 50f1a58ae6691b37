import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Talvorin.App
import Talvorin.Theme

// The PIN lock around every page. While the till is locked, the page on screen takes no input
// and the lock screen covers the whole window, above the pages and their dialogs; the page
// stays built underneath. It also lets the lock hear the pointer presses of the window (the
// idle time).
Item {
    id: gate

    default property alias content: holder.data
    readonly property PinGateState lock: App.pinGate
    readonly property bool locked: lock !== null && lock.shown
    readonly property var shownWindow: Window.window

    function watchWindow() {
        if (gate.lock && gate.shownWindow)
            gate.lock.watchPresses(gate.shownWindow)
    }
    onShownWindowChanged: watchWindow()
    Component.onCompleted: watchWindow()

    Item {
        id: holder
        anchors.fill: parent
        enabled: !gate.locked
    }

    Popup {
        id: lockScreen
        objectName: "lockScreen"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        z: 1000
        padding: 0
        modal: true
        focus: true
        dim: false
        closePolicy: Popup.NoAutoClose
        // Only the gate of the page on screen shows it.
        visible: gate.locked && gate.visible

        // Popups live in the window's overlay, outside the root view and its theme: they take
        // the direction, the Material theme and colours and the face themselves.
        Material.theme: TvThemeX.dark ? Material.Dark : Material.Light
        Material.primary: TvThemeX.colors.primary
        Material.accent: TvThemeX.colors.primary
        Material.background: TvThemeX.colors.surface
        Material.foreground: TvThemeX.colors.onSurface
        font: TvThemeX.text.bodyMedium.font

        background: Rectangle {
            color: TvThemeX.colors.surface
        }
        contentItem: Loader {
            active: lockScreen.visible
            focus: true
            source: "qrc:/qt/qml/Talvorin/Employees/LockScreen.qml"
        }
    }
}
