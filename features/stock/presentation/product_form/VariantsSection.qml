import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The variants: up to three groups of choices, and one entry per combination with its own
// barcode, price and opening stock.
FormSection {
    id: root
    objectName: "variantsSection"

    required property ProductFormPageState form
    // The page scans a variant's barcode with the camera.
    signal scanRequested(string label)

    spacing: 0

    function amountOnly(previous, next) {
        return /^[0-9.,]*$/.test(next) ? next : previous
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: L10n.variantsTitle
            textStyle: TvThemeX.text.titleSmall
            weight: 600
            elide: Text.ElideRight
        }
        TextActionButton {
            objectName: "addVariantGroup"
            visible: root.form.canAddGroup
            label: L10n.variantAddGroup
            iconName: "add"
            onClicked: root.form.addGroup()
        }
    }
    TvText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        text: L10n.variantsHelp
        textStyle: TvThemeX.text.bodySmall
        color: TvThemeX.tv.muted
        wrapMode: Text.Wrap
    }

    // The rows' delegates and the fields' parts read this file's root.
    // qmllint disable unqualified
    Repeater {
        model: root.form.groups
        ColumnLayout {
            id: group
            required property int key
            required property string name
            required property string choiceInput
            required property var choices
            required property bool first
            Layout.fillWidth: true
            Layout.topMargin: 16
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TvTextField {
                    objectName: "variantGroupName"
                    Layout.fillWidth: true
                    label: L10n.variantGroupName
                    hint: group.first ? L10n.variantGroupHint : ""
                    text: group.name
                    onEdited: text => root.form.setGroupName(group.key, text)
                }
                ToolButton {
                    objectName: "removeVariantGroup"
                    Layout.alignment: Qt.AlignBottom
                    implicitWidth: 48
                    implicitHeight: 48
                    ToolTip.visible: hovered
                    ToolTip.text: L10n.delete_
                    Accessible.name: L10n.delete_
                    onClicked: root.form.removeGroup(group.key)
                    contentItem: TvIcon {
                        name: "close"
                        size: 22
                        color: TvThemeX.tv.danger
                    }
                }
            }
            Flow {
                Layout.fillWidth: true
                visible: group.choices.length > 0
                spacing: 8
                Repeater {
                    model: group.choices
                    RemovableChip {
                        required property string modelData
                        label: modelData
                        onRemoved: root.form.removeChoice(group.key, modelData)
                    }
                }
            }
            TvTextField {
                id: choiceField
                objectName: "variantChoiceInput"
                Layout.fillWidth: true
                hint: L10n.variantOptionHint
                text: group.choiceInput
                textInputAction: "done"
                onEdited: text => root.form.setChoiceInput(group.key, text)
                onSubmitted: {
                    root.form.addChoices(group.key)
                    choiceField.input.forceActiveFocus()
                }
                suffix: Component {
                    ToolButton {
                        objectName: "addVariantChoice"
                        implicitWidth: 40
                        implicitHeight: 40
                        ToolTip.visible: hovered
                        ToolTip.text: L10n.variantAddOption
                        Accessible.name: L10n.variantAddOption
                        onClicked: root.form.addChoices(group.key)
                        contentItem: TvIcon {
                            name: "add"
                            size: 22
                            color: TvThemeX.colors.primary
                        }
                    }
                }
            }
        }
    }

    TvText {
        Layout.fillWidth: true
        Layout.topMargin: 24
        Layout.bottomMargin: 8
        horizontalAlignment: Text.AlignLeft
        visible: root.form.variantCount > 0
        text: L10n.messages.variantsCount(root.form.variantCount)
        textStyle: TvThemeX.text.labelLarge
        weight: 600
    }

    Repeater {
        model: root.form.variants
        Rectangle {
            id: variant
            required property string label
            required property string barcode
            required property string price
            required property string opening
            required property bool showsOpening
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            implicitHeight: box.implicitHeight + 24
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: TvThemeX.tv.line

            ColumnLayout {
                id: box
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 10
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: variant.label
                    textStyle: TvThemeX.text.titleSmall
                    weight: 600
                    elide: Text.ElideRight
                }
                TvTextField {
                    objectName: "variantBarcode"
                    Layout.fillWidth: true
                    label: L10n.barcode + " (" + L10n.optional + ")"
                    textDirection: "ltr"
                    textCapitalization: "none"
                    text: variant.barcode
                    onEdited: text => root.form.setVariantText(variant.label, "barcode", text)
                    suffix: Component {
                        Row {
                            ToolButton {
                                objectName: "generateVariantBarcode"
                                implicitWidth: 40
                                implicitHeight: 40
                                ToolTip.visible: hovered
                                ToolTip.text: L10n.generateBarcode
                                Accessible.name: L10n.generateBarcode
                                onClicked: root.form.generateVariantBarcode(variant.label)
                                contentItem: TvIcon {
                                    name: "auto_awesome"
                                    size: 20
                                    color: TvThemeX.colors.primary
                                }
                            }
                            ToolButton {
                                implicitWidth: 40
                                implicitHeight: 40
                                ToolTip.visible: hovered
                                ToolTip.text: L10n.scanBarcode
                                Accessible.name: L10n.scanBarcode
                                onClicked: root.scanRequested(variant.label)
                                contentItem: TvIcon {
                                    name: "qr_code_scanner"
                                    size: 20
                                    color: TvThemeX.colors.primary
                                }
                            }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    TvTextField {
                        objectName: "variantPrice"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        label: L10n.salePriceLabel
                        hint: root.form.salePrice.length > 0 ? root.form.salePrice : "0,00"
                        keyboardType: "decimal"
                        textDirection: "ltr"
                        inputFormatter: root.amountOnly
                        text: variant.price
                        validator: text => root.form.fieldError("variantPrice", text)
                        onEdited: text => root.form.setVariantText(variant.label, "price", text)
                        suffix: Component {
                            FieldSuffix {
                                text: root.form.symbol
                            }
                        }
                    }
                    TvTextField {
                        objectName: "variantOpening"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        visible: variant.showsOpening
                        label: L10n.initialStock
                        hint: "0"
                        keyboardType: "decimal"
                        textDirection: "ltr"
                        inputFormatter: root.amountOnly
                        text: variant.opening
                        validator: text => variant.showsOpening ? root.form.fieldError("variantOpening", text) : ""
                        onEdited: text => root.form.setVariantText(variant.label, "opening", text)
                        suffix: root.form.unitSuffix.length > 0 ? openingSuffix : null
                        Component {
                            id: openingSuffix
                            FieldSuffix {
                                text: root.form.unitSuffix
                            }
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
