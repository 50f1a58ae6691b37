import QtQuick
import Talvorin.App
import Talvorin.Home as Home

// The desktop frame (Talvorin.Home's DesktopFrame: the sidebar and the function keys on wide
// windows) around the frame's stack of pages.
Home.DesktopFrame {
    id: frame

    // Its place in the router's top stack, where every frame keeps pages of its own (one opened
    // over a page outside the frame lies above the one below it); -1: the uppermost frame.
    property int index: -1
    readonly property var own: App.router && index >= 0 ? App.router.topPages[index] : undefined

    PageStack {
        id: stack
        anchors.fill: parent
        pages: frame.index < 0 && App.router ? App.router.framePages : []
    }

    // While the frame leaves the stack its entry is gone: it keeps the pages it had.
    Binding {
        target: stack
        property: "pages"
        value: frame.own ? frame.own.pages : []
        when: frame.own !== undefined && frame.own.frame === true
        restoreMode: Binding.RestoreNone
    }
}
