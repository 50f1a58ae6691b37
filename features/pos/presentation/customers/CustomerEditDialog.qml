import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The body of the customer form: name, phone, previous debt, discount and price level, each
// greyed out when the one who opened it may not change it. It closes with the form's answer
// (customerInputMap) or with nothing.
Item {
    id: root

    // customerMap of the customer to edit, or null for a new one.
    function start(customer, initialName, canDebt, canDiscount) {
        editor.start(customer, initialName, canDebt, canDiscount);
        nameField.input.forceActiveFocus();
    }

    function finish(confirmed) {
        const answer = editor.finish(confirmed);
        TvPopups.closePopup(root, answer ? answer : false);
    }

    function amountOnly(previous, next) {
        return next.replace(/[^0-9.,]/g, "");
    }

    implicitWidth: 480
    implicitHeight: column.implicitHeight + 24

    CustomerEditorState {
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
            text: editor.isNew ? L10n.newCustomer : L10n.edit
            textStyle: TvThemeX.text.titleLarge
            weight: 600
            wrapMode: Text.Wrap
        }
        TvTextField {
            id: nameField
            objectName: "customerName"
            Layout.fillWidth: true
            Layout.topMargin: 8
            label: L10n.customerNameLabel
            textCapitalization: "words"
            text: editor.name
            onEdited: text => editor.name = text
            onSubmitted: root.finish(true)
        }
        TvTextField {
            objectName: "customerPhone"
            Layout.fillWidth: true
            label: L10n.customerPhone + " (" + L10n.optional + ")"
            icon: "phone"
            keyboardType: "phone"
            text: editor.phone
            onEdited: text => editor.phone = text
            onSubmitted: root.finish(true)
        }
        TvTextField {
            objectName: "customerOpeningDebt"
            Layout.fillWidth: true
            enabled: editor.canDebt
            opacity: enabled ? 1 : 0.5
            label: L10n.openingDebt + " (" + L10n.optional + ")"
            keyboardType: "decimal"
            textDirection: "ltr"
            inputFormatter: root.amountOnly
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
                    text: L10n.openingDebtHint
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
        TvTextField {
            objectName: "customerDiscountField"
            Layout.fillWidth: true
            enabled: editor.canDiscount
            opacity: enabled ? 1 : 0.5
            label: L10n.customerDiscount + " (" + L10n.optional + ")"
            keyboardType: "decimal"
            textDirection: "ltr"
            inputFormatter: root.amountOnly
            // qmllint disable unqualified
            suffix: Component {
                TvText {
                    text: "%"
                    color: TvThemeX.tv.muted
                }
            }
            // qmllint enable unqualified
            // qmllint disable unqualified
            below: Component {
                TvText {
                    horizontalAlignment: Text.AlignLeft
                    text: L10n.customerDiscountHint
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                }
            }
            // qmllint enable unqualified
            text: editor.discount
            onEdited: text => editor.discount = text
            onSubmitted: root.finish(true)
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            enabled: editor.canDiscount
            opacity: enabled ? 1 : 0.5
            TvIcon {
                name: "stairs"
                size: 22
                color: TvThemeX.colors.onSurfaceVariant
            }
            TvText {
                text: L10n.customerPriceLevel
            }
            ComboBox {
                id: levelBox
                objectName: "customerPriceLevel"
                Layout.fillWidth: true
                textRole: "label"
                valueRole: "value"
                model: [{
                        "value": 1,
                        "label": L10n.messages.priceLevelN(1) + " · " + L10n.salePriceLabel
                    }, {
                        "value": 2,
                        "label": L10n.messages.priceLevelN(2)
                    }, {
                        "value": 3,
                        "label": L10n.messages.priceLevelN(3)
                    }, {
                        "value": 4,
                        "label": L10n.messages.priceLevelN(4)
                    }, {
                        "value": 5,
                        "label": L10n.messages.priceLevelN(5)
                    }]
                currentIndex: Math.max(0, editor.priceLevel - 1)
                onActivated: index => editor.priceLevel = index + 1
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "customerCancel"
                flat: true
                font.capitalization: Font.MixedCase
                text: L10n.cancel
                onClicked: root.finish(false)
            }
            Button {
                objectName: "customerSave"
                highlighted: true
                font.capitalization: Font.MixedCase
                text: L10n.save
                onClicked: root.finish(true)
            }
        }
    }
}
