import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Suppliers
import Talvorin.Theme
import Talvorin.Widgets

// The body of the supplier form: name, phone and opening debt, the last greyed out when the one
// who opened it may not change it. It closes with the form's answer (supplierInputMap) or with
// nothing.
Item {
    id: root

    // supplierMap of the supplier to edit, or null for a new one.
    function start(supplier, initialName, canDebt) {
        editor.start(supplier, initialName, canDebt);
        // A name searched for may be longer than the field keeps: the form saves what it shows.
        editor.name = nameField.text;
        nameField.input.forceActiveFocus();
    }

    function finish(confirmed) {
        // A typo in the opening debt is shown under its field, never saved as 0.
        if (confirmed && !editor.openingDebtValid()) {
            debtField.validate();
            debtField.input.forceActiveFocus();
            return;
        }
        const answer = editor.finish(confirmed);
        TvPopups.closePopup(root, answer ? answer : false);
    }

    function amountOnly(previous, next) {
        return next.replace(/[^0-9.,]/g, "");
    }

    implicitWidth: 480
    implicitHeight: column.implicitHeight + 24

    SupplierEditorState {
        id: editor
        language: L10n.localeCode
    }

    Keys.onEscapePressed: root.finish(false)

    ColumnLayout {
        id: column
        x: 24
        width: root.width - 48
        spacing: 12

        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: editor.isNew ? L10n.newSupplier : L10n.bulkEdit
            textStyle: TvThemeX.text.titleLarge
            weight: 600
            wrapMode: Text.Wrap
        }
        TvTextField {
            id: nameField
            objectName: "supplierName"
            Layout.fillWidth: true
            Layout.topMargin: 8
            label: L10n.supplierNameLabel
            textCapitalization: "words"
            // suppliers.name
            maximumLength: 120
            text: editor.name
            onEdited: text => editor.name = text
            onSubmitted: root.finish(true)
        }
        TvTextField {
            objectName: "supplierPhone"
            Layout.fillWidth: true
            label: L10n.loginByPhone + " (" + L10n.optional + ")"
            icon: "phone"
            keyboardType: "phone"
            text: editor.phone
            onEdited: text => editor.phone = text
            onSubmitted: root.finish(true)
        }
        TvTextField {
            id: debtField
            objectName: "supplierOpeningDebt"
            Layout.fillWidth: true
            enabled: editor.canDebt
            opacity: enabled ? 1 : 0.5
            label: L10n.supplierOpeningDebt + " (" + L10n.optional + ")"
            keyboardType: "decimal"
            textDirection: "ltr"
            inputFormatter: root.amountOnly
            validator: () => editor.openingDebtValid() ? "" : L10n.errorAmount
            // qmllint disable unqualified
            suffix: Component {
                TvText {
                    text: editor.symbol
                    color: TvThemeX.tv.muted
                }
            }
            // qmllint enable unqualified
            // qmllint disable unqualified
            below: Component {
                TvText {
                    horizontalAlignment: Text.AlignLeft
                    text: L10n.supplierOpeningDebtHint
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                }
            }
            // qmllint enable unqualified
            text: editor.openingDebt
            onEdited: text => editor.openingDebt = text
            onSubmitted: root.finish(true)
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "supplierCancel"
                flat: true
                font.capitalization: Font.MixedCase
                text: L10n.cancel
                onClicked: root.finish(false)
            }
            Button {
                objectName: "supplierSave"
                highlighted: true
                font.capitalization: Font.MixedCase
                text: L10n.save
                onClicked: root.finish(true)
            }
        }
    }
}
