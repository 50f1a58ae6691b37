import QtQuick
import Talvorin.Widgets

// askDebtAdjust(context, partyName, debt): a promise of {delta, note} or null. The caller checks
// the permission before and records the change after.
Item {
    id: root

    property var pending: ({})

    function askDebtAdjust(context, partyName, debt) {
        root.pending = {
            "name": partyName,
            "debt": debt
        };
        return TvPopups.showTvPopup(context, sheetComponent).then(answer => answer ? answer : null);
    }

    // Built by the popup's loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: sheetComponent
        DebtAdjustSheet {
            Component.onCompleted: start(root.pending.name, root.pending.debt)
        }
    }
    // qmllint enable unqualified
}
