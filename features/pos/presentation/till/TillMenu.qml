import QtQuick
import QtQuick.Controls

// A menu of the till's app bar, as wide as its longest shown entry (never wider than the window
// allows), so that no entry is cut.
Menu {
    id: root

    // The narrowest it gets: the style's own width.
    property real minimumWidth: 200

    width: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry && entry.visible)
                widest = Math.max(widest, entry.implicitWidth)
        }
        const wanted = Math.max(minimumWidth, widest + leftPadding + rightPadding)
        const window = parent ? parent.Window.window : null
        return window ? Math.min(wanted, window.width - 16) : wanted
    }
}
