import QtQuick
import Talvorin.Widgets

// The one way to open the supplier form: editSupplierDialog(context, canDebt, supplier,
// initialName) gives a promise of the form's answer ({name, phone, openingDebt}) or null.
// supplier is the supplier row to edit ({id, name, phone, openingDebt}) or null for a new one,
// whose name starts as initialName. Without canDebt the opening debt cannot be changed. The
// caller saves.
Item {
    id: root

    property var pending: ({})

    function editSupplierDialog(context, canDebt, supplier, initialName) {
        root.pending = {
            "supplier": supplier ? supplier : null,
            "initialName": initialName ? initialName : "",
            "canDebt": canDebt
        };
        return TvPopups.showTvPopup(context, dialogComponent).then(answer => answer ? answer : null);
    }

    // Built by the popup's loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: dialogComponent
        SupplierEditDialog {
            Component.onCompleted: start(root.pending.supplier, root.pending.initialName, root.pending.canDebt)
        }
    }
    // qmllint enable unqualified
}
