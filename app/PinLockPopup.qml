import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Talvorin.Theme

// The lock screen of a PIN gate: it covers the whole window, above the pages and their
// dialogs, while shown. The gate loads it by its address the first time it has it to show,
// so that no page that is never locked (the splash, above all) loads or builds it.
Item {
    id: holder

    property bool shown: false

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
        visible: holder.shown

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
