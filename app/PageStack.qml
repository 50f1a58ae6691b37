import QtQuick
// The style's module rather than QtQuick.Controls: this file is on the first screen (see
// TalvorinApp.qml).
import QtQuick.Controls.Material

// A stack of routed pages that follows a list of page entries (the router's maps): one page
// more is a push, one less a pop, anything else replaces the stack. Each entry says how it
// appears: "none" at once, "fade" in 280 ms and out in 300 ms, "default" the page transition.
StackView {
    id: stack

    required property var pages
    // Builds the item of an entry.
    property Component pageComponent: Component {
        RoutedSlot {}
    }

    property var shownKeys: []
    property string mode: "default"

    function keysOf(list) {
        const keys = []
        for (let i = 0; i < list.length; ++i)
            keys.push(list[i].key)
        return keys
    }

    function sameStart(a, b, n) {
        for (let i = 0; i < n; ++i)
            if (a[i] !== b[i])
                return false
        return true
    }

    function follow() {
        const next = keysOf(pages)
        const shown = shownKeys
        if (next.length === shown.length && sameStart(next, shown, next.length))
            return
        const top = pages.length > 0 ? pages[pages.length - 1] : null
        if (next.length === shown.length + 1 && sameStart(next, shown, shown.length)) {
            mode = top.transition
            push(pageComponent, {entry: top})
        } else if (next.length + 1 === shown.length && sameStart(next, shown, next.length)) {
            mode = shown.length > 0 ? transitionOf(shown.length - 1) : "default"
            pop()
        } else {
            mode = top ? top.transition : "none"
            clear(StackView.Immediate)
            for (let i = 0; i < pages.length; ++i)
                push(pageComponent, {entry: pages[i]},
                     i === pages.length - 1 ? StackView.Transition : StackView.Immediate)
        }
        shownKeys = next
        shownTransitions = pages.map(p => p.transition)
    }

    property var shownTransitions: []
    function transitionOf(i) {
        return shownTransitions[i] ?? "default"
    }

    onPagesChanged: follow()
    Component.onCompleted: follow()

    readonly property int enterDuration: mode === "none" ? 0 : (mode === "fade" ? 280 : 300)
    readonly property int exitDuration: mode === "none" ? 0 : 300

    pushEnter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: stack.enterDuration
            easing.type: Easing.OutCubic
        }
    }
    pushExit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: stack.exitDuration
        }
    }
    popEnter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: stack.enterDuration
            easing.type: Easing.OutCubic
        }
    }
    popExit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: stack.exitDuration
        }
    }
    replaceEnter: pushEnter
    replaceExit: pushExit
}
