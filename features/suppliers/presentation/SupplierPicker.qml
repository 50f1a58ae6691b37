import QtQuick
import Talvorin.Widgets

// The one way to pick the supplier of a purchase: showSupplierPicker(context) gives a promise of
// the chosen or newly created supplier ({id, name, phone}, phone "" when it has none) or null
// when the sheet is dismissed.
Item {
    id: root

    function showSupplierPicker(context) {
        return TvPopups.showTvPopup(context, sheetComponent).then(value => value && value.id !== undefined ? value : null);
    }

    Component {
        id: sheetComponent
        SupplierPickerSheet {}
    }
}
