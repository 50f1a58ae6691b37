import QtQuick

// The app-wide PIN lock around every page. Passes its content through until the PIN lock is
// built.
Item {
    default property alias content: holder.data
    Item {
        id: holder
        anchors.fill: parent
    }
}
