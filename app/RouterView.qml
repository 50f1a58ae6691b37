import QtQuick
import Talvorin.App

// What the router holds: the pages outside the desktop frame, or the frame with its own
// pages (the first of which may be the home shell).
PageStack {
    pages: App.router ? App.router.topPages : []
}
