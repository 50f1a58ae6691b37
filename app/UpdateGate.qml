import QtQuick

// The outermost wrapper of every page. Passes its content through until the update check
// is built.
Item {
    default property alias content: holder.data
    Item {
        id: holder
        anchors.fill: parent
    }
}
