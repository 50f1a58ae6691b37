import QtQuick
import Talvorin.Widgets

// showCustomerCard(context, customer): opens the membership card of a customer row that carries
// its "cardCode"; the promise settles when the sheet closes.
Item {
    id: root

    property var pending: ({})

    function showCustomerCard(context, customer) {
        root.pending = customer;
        return TvPopups.showTvPopup(context, sheetComponent);
    }

    // Built by the popup's loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: sheetComponent
        CustomerCardSheet {
            customer: root.pending
        }
    }
    // qmllint enable unqualified
}
