import QtQuick
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Widgets

// The body of the manager's PIN dialog: a pad that closes the dialog with yes once the PIN of
// an employee who holds the permission is typed. Closing it otherwise answers no.
Item {
    id: root

    function start(permission) {
        request.permission = permission
        pad.forceActiveFocus()
    }

    implicitWidth: 360
    implicitHeight: pad.implicitHeight + 40

    PermissionRequest {
        id: request
        services: App.services
        onGranted: TvPopups.closePopup(root, true)
    }

    PinPad {
        id: pad
        objectName: "managerPad"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: Math.min(320, root.width - 32)
        focus: true
        pad: request.pad
        title: L10n.managerPinTitle
        subtitle: L10n.managerPinHint
    }
}
