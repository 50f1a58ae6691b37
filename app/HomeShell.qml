import QtQuick
import Talvorin.Home as Home

// The five home sections (Talvorin.Home's HomeShell), each section's pages shown by the root's
// PageStack.
Home.HomeShell {
    pageStackUrl: Qt.resolvedUrl("PageStack.qml")
}
