import QtQuick
import Talvorin.Widgets

// The one way to open the customer form: editCustomerDialog(context, canDebt, canDiscount,
// customer, initialName) gives a promise of the form's answer ({name, phone, openingDebt,
// discountBp, priceLevel}) or null. customer is the customer row to edit ({id, name, phone,
// openingDebt, discountBp, priceLevel}) or null for a new one. The caller saves.
Item {
    id: root

    property var pending: ({})

    function editCustomerDialog(context, canDebt, canDiscount, customer, initialName) {
        root.pending = {
            "customer": customer ? customer : null,
            "initialName": initialName ? initialName : "",
            "canDebt": canDebt,
            "canDiscount": canDiscount
        };
        return TvPopups.showTvPopup(context, dialogComponent).then(answer => answer ? answer : null);
    }

    // Built by the popup's loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: dialogComponent
        CustomerEditDialog {
            Component.onCompleted: start(root.pending.customer, root.pending.initialName, root.pending.canDebt, root.pending.canDiscount)
        }
    }
    // qmllint enable unqualified
}
