import QtQuick
import QtQuick.Controls
import QtTest
import Talvorin.Stock
import Talvorin.Suppliers

// Names kept by columns of limited length: the field takes no more than the column does, so
// the save never fails on the table's check, whether the name is typed, pasted or given.
TestCase {
    id: testCase
    name: "NameLimits"
    when: windowShown
    width: 800
    height: 600
    visible: true

    Component {
        id: depotDialogComponent
        DepotNameDialog {}
    }
    Component {
        id: supplierEditorComponent
        SupplierEditor {}
    }

    function test_aDepotNameStopsAtEightyCharacters() {
        const dialog = createTemporaryObject(depotDialogComponent, testCase)
        let told = null
        dialog.named.connect((depotId, confirmed, text) => told = text)
        dialog.ask("", "", "Dépôt")
        tryVerify(() => dialog.opened && dialog.nameField !== null)
        dialog.nameField.text = "a".repeat(100)
        compare(dialog.nameField.text.length, 80)
        dialog.nameField.input.cursorPosition = 80
        keyClick(Qt.Key_B)
        compare(dialog.nameField.text, "a".repeat(80))
        dialog.finish(true)
        compare(told, "a".repeat(80))
    }

    // The form may start with a name searched for in the picker, longer than the column.
    function test_aSupplierNameStopsAtOneHundredTwentyCharacters() {
        const editor = createTemporaryObject(supplierEditorComponent, testCase)
        let answer
        editor.editSupplierDialog(testCase, true, null, "b".repeat(200)).then(value => answer = value)
        let field = null
        tryVerify(() => (field = findChild(Overlay.overlay, "supplierName")) !== null)
        compare(field.text.length, 120)
        mouseClick(findChild(Overlay.overlay, "supplierSave"))
        tryVerify(() => answer !== undefined)
        verify(answer !== null)
        compare(answer.name, "b".repeat(120))
    }
}
