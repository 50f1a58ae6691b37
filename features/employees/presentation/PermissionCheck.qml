import QtQuick
import Talvorin.App
import Talvorin.Employees
import Talvorin.Widgets

// What a screen asks just before an action that needs a permission. Declare one in the screen
// and call requirePermission(context, "refund"): a promise of true when the action may go on,
// at once when the current employee may do it, otherwise once the PIN of an employee who may
// has been typed in a dialog over context. It lends the permission for that one action and
// changes nothing else.
//
// A screen that asks before it opens a gated page calls lendToOpen(permission, location) on
// a yes, right before pushing the page, so that the page's gate does not ask a second time.
Item {
    id: check

    visible: false

    // The permission the next dialog asks for.
    property string asking

    function requirePermission(context, permission) {
        probe.permission = permission
        const answer = probe.answer()
        if (answer !== "ask")
            return Promise.resolve(answer === "allowed")
        check.asking = permission
        return TvPopups.showTvPopup(context, dialogComponent).then(value => value === true)
    }

    function lendToOpen(permission, location) {
        probe.permission = permission
        probe.lendToOpen(location)
    }

    PermissionRequest {
        id: probe
        services: App.services
    }

    // Built by the popup's loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: dialogComponent
        ManagerPinDialog {
            Component.onCompleted: start(check.asking)
        }
    }
    // qmllint enable unqualified
}
