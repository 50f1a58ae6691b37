import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Settings
import Talvorin.Theme
import Talvorin.Widgets

// "/settings/tax": whether the shop charges VAT, whether typed prices include it, and its rates
// (a tap makes a rate the default). Every change is saved at once.
Item {
    id: root
    objectName: "taxSettingsPage"

    property string page
    property string path
    property var arguments: ({})

    TaxSettingsPageState {
        id: tax
        services: App.services
    }

    function openAddRate() {
        rateDialog.error = ""
        rateDialog.value = -1
        rateDialog.open()
    }

    component Card: TvCard {
        default property alias content: inner.data
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 32
        ColumnLayout {
            id: inner
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
        }
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !tax.loaded
        PageHeader {
            Layout.fillWidth: true
            Layout.margins: 16
            title: L10n.taxSettingsTitle
        }
        TvSpinner {
            Layout.alignment: Qt.AlignCenter
            Layout.fillHeight: true
            width: 32
            height: 32
        }
    }

    Flickable {
        id: scroller
        visible: tax.loaded
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(640, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 16

            PageHeader {
                Layout.fillWidth: true
                title: L10n.taxSettingsTitle
            }

            Card {
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        TvText {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: L10n.taxEnable
                            textStyle: TvThemeX.text.bodyLarge
                            weight: 600
                        }
                        TvText {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: L10n.taxEnableHelp
                            textStyle: TvThemeX.text.bodySmall
                            color: TvThemeX.tv.muted
                            wrapMode: Text.Wrap
                        }
                    }
                    Switch {
                        objectName: "taxEnabled"
                        checked: tax.enabled
                        Accessible.name: L10n.taxEnable
                        onToggled: tax.setEnabled(checked)
                    }
                }
            }

            Card {
                visible: tax.enabled
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: L10n.pricesEnteredAs
                    textStyle: TvThemeX.text.titleSmall
                    weight: 600
                }
                TvSegmentedChoice {
                    Layout.fillWidth: true
                    namePrefix: "taxPrices_"
                    options: [{ "value": true, "label": L10n.priceTtc }, { "value": false, "label": L10n.priceHt }]
                    current: tax.pricesIncludeTax
                    onChosen: value => tax.setPricesIncludeTax(value)
                }
            }

            Card {
                visible: tax.enabled
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: L10n.taxRates
                    textStyle: TvThemeX.text.titleSmall
                    weight: 600
                }
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: L10n.taxRateDefaultHelp
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    // qmllint disable unqualified
                    Repeater {
                        model: tax.rates
                        AbstractButton {
                            id: chip
                            required property var modelData
                            objectName: "taxRate_" + modelData.basisPoints
                            implicitHeight: 40
                            leftPadding: 14
                            rightPadding: tax.canRemove ? 8 : 14
                            implicitWidth: chipRow.implicitWidth + leftPadding + rightPadding
                            hoverEnabled: true
                            focusPolicy: Qt.StrongFocus
                            Accessible.name: modelData.label
                            Accessible.checked: modelData.isDefault
                            onClicked: tax.chooseDefault(modelData.basisPoints)
                            background: Rectangle {
                                radius: 10
                                color: chip.modelData.isDefault ? TvThemeX.colors.primaryContainer : chip.hovered ? Qt.rgba(TvThemeX.colors.primary.r, TvThemeX.colors.primary.g, TvThemeX.colors.primary.b, 0.06) : "transparent"
                                border.width: 1
                                border.color: chip.modelData.isDefault ? TvThemeX.colors.primary : TvThemeX.colors.outline
                            }
                            // qmllint disable deferred-property-id
                            contentItem: RowLayout {
                                id: chipRow
                                spacing: 6
                                TvText {
                                    text: chip.modelData.label
                                    textStyle: TvThemeX.text.labelLarge
                                    weight: chip.modelData.isDefault ? 700 : 500
                                    color: chip.modelData.isDefault ? TvThemeX.colors.onPrimaryContainer : TvThemeX.colors.onSurface
                                }
                                ToolButton {
                                    objectName: "taxRateRemove_" + chip.modelData.basisPoints
                                    visible: tax.canRemove
                                    implicitWidth: 24
                                    implicitHeight: 24
                                    padding: 0
                                    Accessible.name: L10n.delete_
                                    onClicked: tax.removeRate(chip.modelData.basisPoints)
                                    contentItem: TvIcon {
                                        name: "close"
                                        size: 16
                                        color: TvThemeX.tv.muted
                                    }
                                }
                            }
                        }
                    }
                    // qmllint enable unqualified
                    AbstractButton {
                        id: addChip
                        objectName: "taxRateAdd"
                        implicitHeight: 40
                        leftPadding: 12
                        rightPadding: 14
                        implicitWidth: addRow.implicitWidth + leftPadding + rightPadding
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: L10n.addTaxRate
                        onClicked: root.openAddRate()
                        background: Rectangle {
                            radius: 10
                            color: addChip.hovered ? Qt.rgba(TvThemeX.colors.primary.r, TvThemeX.colors.primary.g, TvThemeX.colors.primary.b, 0.06) : "transparent"
                            border.width: 1
                            border.color: TvThemeX.colors.outline
                        }
                        contentItem: RowLayout {
                            id: addRow
                            spacing: 6
                            TvIcon {
                                name: "add"
                                size: 18
                                color: TvThemeX.colors.primary
                            }
                            TvText {
                                text: L10n.addTaxRate
                                textStyle: TvThemeX.text.labelLarge
                                weight: 600
                                color: TvThemeX.colors.primary
                            }
                        }
                    }
                }
            }
        }
    }

    TvFieldDialog {
        id: rateDialog
        objectName: "taxRateDialog"
        // The rate it closed with, or -1.
        property int value: -1
        property string error: ""
        parent: Overlay.overlay
        focus: true
        title: L10n.addTaxRate
        maxWidth: 420
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        function submit(text) {
            const rate = tax.submittedRate(text)
            if (rate < 0) {
                rateDialog.error = L10n.errorTaxRate
                return
            }
            rateDialog.value = rate
            rateDialog.accept()
        }
        onClosed: {
            if (value >= 0)
                tax.addRate(value)
        }
        // Built by the dialog's loader, in this file's context.
        // qmllint disable unqualified
        contentComponent: Component {
            ColumnLayout {
                spacing: 6
                TvTextField {
                    id: rateField
                    objectName: "taxRateField"
                    Layout.fillWidth: true
                    label: L10n.taxRatePercent
                    keyboardType: "decimal"
                    textInputAction: "done"
                    textDirection: "ltr"
                    inputFormatter: (previous, next) => tax.filterRateText(next)
                    suffix: Component {
                        TvText {
                            text: "%"
                            rightPadding: 12
                            textStyle: TvThemeX.text.bodyLarge
                            color: TvThemeX.tv.muted
                        }
                    }
                    onEdited: rateDialog.error = ""
                    onSubmitted: text => rateDialog.submit(text)
                    Connections {
                        target: rateDialog
                        function onOpened() {
                            rateField.text = ""
                            rateField.input.forceActiveFocus()
                        }
                        function onAccepted() {
                            rateField.text = ""
                        }
                    }
                }
                TvText {
                    objectName: "taxRateError"
                    Layout.fillWidth: true
                    visible: rateDialog.error.length > 0
                    horizontalAlignment: Text.AlignLeft
                    text: rateDialog.error
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.danger
                    wrapMode: Text.Wrap
                }
                // The field's text, for the dialog's save button.
                Binding {
                    target: rateDialog
                    property: "typed"
                    value: rateField.text
                }
            }
        }
        property string typed: ""
        // qmllint enable unqualified
        TextActionButton {
            label: L10n.cancel
            onClicked: rateDialog.reject()
        }
        TextActionButton {
            objectName: "taxRateSave"
            label: L10n.save
            onClicked: rateDialog.submit(rateDialog.typed)
        }
    }
}
