import QtQuick

// The route's gate (a permission gate, an access wall or the register choice). Passes its
// content through until the employees' permissions are built.
Item {
    property var gate: ({})
    default property alias content: holder.data
    Item {
        id: holder
        anchors.fill: parent
    }
}
