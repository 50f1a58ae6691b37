import QtQuick

// One entry of a page stack: the desktop frame, the home shell or a routed page.
Loader {
    id: slot

    required property var entry

    Component.onCompleted: {
        if (entry.frame)
            setSource(Qt.resolvedUrl("DesktopFrame.qml"), {index: entry.index})
        else if (entry.page === "HomeShell")
            setSource(Qt.resolvedUrl("HomeShell.qml"), {})
        else
            setSource(Qt.resolvedUrl("RoutedPage.qml"), {entry: entry})
    }
}
