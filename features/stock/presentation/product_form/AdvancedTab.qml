import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The Advanced tab: colour, price levels, till prompts, the online catalogue, lots and expiry,
// variants and option groups.
FormTabPage {
    id: root
    objectName: "advancedTab"

    required property ProductFormPageState form
    // The page opens the colour dialog, the date picker and the camera scanner.
    signal colorRequested()
    signal expiryRequested()
    signal variantScanRequested(string label)
    property bool compact: false

    error: root.form.pageError

    function amountOnly(previous, next) {
        return /^[0-9.,]*$/.test(next) ? next : previous
    }

    ColorChoice {
        form: root.form
        onCustomRequested: root.colorRequested()
    }

    FormSection {
        spacing: 12
        SwitchRow {
            objectName: "priceLevels"
            iconName: "stairs"
            title: L10n.priceLevelsTitle
            subtitle: L10n.priceLevelsHint
            isOn: root.form.levelsOn
            onFlipped: checked => root.form.levelsOn = checked
        }
        // qmllint disable unqualified
        Repeater {
            model: root.form.levelsOn ? [[2, 3], [4, 5]] : []
            FieldPair {
                id: levels
                required property var modelData
                compact: root.compact
                Repeater {
                    model: levels.modelData
                    TvTextField {
                        required property int modelData
                        objectName: "priceLevel" + modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        label: L10n.messages.priceLevelN(modelData)
                        hint: root.form.salePrice.length > 0 ? root.form.salePrice : "0,00"
                        keyboardType: "decimal"
                        textDirection: "ltr"
                        inputFormatter: root.amountOnly
                        text: root.form.levelTexts[modelData - 2]
                        validator: text => root.form.levelsOn ? root.form.fieldError("level", text) : ""
                        onEdited: text => root.form.setLevelText(modelData, text)
                        suffix: Component {
                            FieldSuffix {
                                text: root.form.symbol
                            }
                        }
                    }
                }
            }
        }
    }

    FormSection {
        spacing: 0
        SwitchRow {
            objectName: "askPrice"
            title: L10n.askPriceTitle
            subtitle: L10n.askPriceHint
            isOn: root.form.askPrice
            onFlipped: checked => root.form.askPrice = checked
        }
        SwitchRow {
            objectName: "askQty"
            title: L10n.askQtyTitle
            subtitle: L10n.askQtyHint
            isOn: root.form.askQty
            onFlipped: checked => root.form.askQty = checked
        }
    }

    FormSection {
        SwitchRow {
            objectName: "inCatalogue"
            title: L10n.catalogueShow
            subtitle: L10n.catalogueShowHint
            isOn: root.form.inCatalogue
            onFlipped: checked => root.form.inCatalogue = checked
        }
    }

    FormSection {
        spacing: 0
        SwitchRow {
            objectName: "tracksLots"
            title: L10n.lotsTrack
            subtitle: L10n.lotsTrackHint
            isOn: root.form.tracksLots
            onFlipped: checked => root.form.tracksLots = checked
        }
        // qmllint enable unqualified
        ItemDelegate {
            id: expiryRow
            objectName: "expiryRow"
            Layout.fillWidth: true
            padding: 0
            topPadding: 8
            bottomPadding: 8
            implicitHeight: Math.max(56, implicitContentHeight + topPadding + bottomPadding)
            enabled: true
            focusPolicy: root.form.tracksLots ? Qt.NoFocus : Qt.StrongFocus
            Accessible.name: L10n.expiryDate
            onClicked: {
                if (!root.form.tracksLots)
                    root.expiryRequested()
            }
            background: Rectangle {
                radius: 8
                color: !root.form.tracksLots && (expiryRow.hovered || expiryRow.visualFocus) ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
            }
            contentItem: RowLayout {
                spacing: 14
                TvIcon {
                    name: "event"
                    size: 24
                    color: TvThemeX.colors.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    TvText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: root.form.tracksLots ? L10n.expiryDate : L10n.expiryDate + " (" + L10n.optional + ")"
                        textStyle: TvThemeX.text.bodyLarge
                    }
                    TvText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: root.form.tracksLots
                              ? (root.form.hasExpiry ? root.form.expiryText + " · " : "") + L10n.lotsDateFromLots
                              : (root.form.hasExpiry ? root.form.expiryText : L10n.expiryNone)
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.muted
                        wrapMode: Text.Wrap
                    }
                }
                ToolButton {
                    objectName: "clearExpiry"
                    visible: !root.form.tracksLots && root.form.hasExpiry
                    implicitWidth: 40
                    implicitHeight: 40
                    ToolTip.visible: hovered
                    ToolTip.text: L10n.delete_
                    Accessible.name: L10n.delete_
                    onClicked: root.form.clearExpiry()
                    contentItem: TvIcon {
                        name: "close"
                        size: 20
                        color: TvThemeX.colors.onSurfaceVariant
                    }
                }
            }
        }
    }

    VariantsSection {
        form: root.form
        onScanRequested: label => root.variantScanRequested(label)
    }

    FormSection {
        spacing: 12
        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: L10n.optionsTitle
            textStyle: TvThemeX.text.titleSmall
            weight: 600
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            // qmllint disable unqualified
            Repeater {
                model: root.form.optionGroups
                ChoiceChipWithCheck {
                    required property var modelData
                    objectName: "optionGroupChip"
                    label: modelData.name
                    selected: modelData.selected
                    onClicked: root.form.toggleOptionGroup(modelData.id)
                }
            }
            // qmllint enable unqualified
            ChoiceChipWithCheck {
                objectName: "newOptionGroup"
                label: L10n.optionGroupNew
                iconName: "add"
                onClicked: App.router.push("/options")
            }
        }
    }
}
