import QtQuick
import Talvorin.App

// The desktop frame around the frame pages. Until the home screens are built it only holds
// the frame's stack of pages.
Item {
    PageStack {
        anchors.fill: parent
        pages: App.router ? App.router.framePages : []
    }
}
