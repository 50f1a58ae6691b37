import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The body of the level dialog: name, the purchases from which it applies, the multiplier chips.
// It closes with {id, name, minSpent, multiplierPct}, with {id, remove: true}, or with nothing.
Item {
    id: root

    // {id, name, minSpent (typed form), multiplierPct}, or null for a new level.
    property var tier: null
    property string symbol
    property int multiplier: tier ? tier.multiplierPct : 150

    implicitWidth: 460
    implicitHeight: column.implicitHeight + 24

    function save() {
        TvPopups.closePopup(root, {
                "id": root.tier ? root.tier.id : "",
                "name": nameField.text,
                "minSpent": fromField.text,
                "multiplierPct": root.multiplier
            });
    }

    Component.onCompleted: nameField.input.forceActiveFocus()

    ColumnLayout {
        id: column
        x: 24
        width: root.width - 48
        spacing: 0

        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: root.tier ? L10n.edit : L10n.loyaltyTierAdd
            textStyle: TvThemeX.text.titleLarge
            weight: 600
        }
        TvTextField {
            id: nameField
            objectName: "tierName"
            Layout.fillWidth: true
            Layout.topMargin: 16
            label: L10n.loyaltyTierName
            hint: L10n.loyaltyTierNameHint
            text: root.tier ? root.tier.name : ""
            onSubmitted: root.save()
        }
        TvTextField {
            id: fromField
            objectName: "tierFrom"
            Layout.fillWidth: true
            Layout.topMargin: 12
            label: L10n.loyaltyTierFrom
            keyboardType: "decimal"
            textDirection: "ltr"
            inputFormatter: (previous, next) => next.replace(/[^0-9.,]/g, "")
            // qmllint disable unqualified
            suffix: Component {
                TvText {
                    text: root.symbol
                    color: TvThemeX.tv.muted
                }
            }
            // qmllint enable unqualified
            text: root.tier ? root.tier.minSpent : ""
            onSubmitted: root.save()
        }
        TvText {
            Layout.fillWidth: true
            Layout.topMargin: 16
            horizontalAlignment: Text.AlignLeft
            text: L10n.loyaltyTierMultiplier
        }
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8
            // The delegates read the page's own objects.
            // qmllint disable unqualified
            Repeater {
                model: [{
                        "pct": 100,
                        "label": "×1"
                    }, {
                        "pct": 125,
                        "label": "×1,25"
                    }, {
                        "pct": 150,
                        "label": "×1,5"
                    }, {
                        "pct": 200,
                        "label": "×2"
                    }, {
                        "pct": 300,
                        "label": "×3"
                    }]
                ChoiceChip {
                    id: delegate1
                    required property var modelData
                    objectName: "tierMultiplier_" + delegate1.modelData.pct
                    label: delegate1.modelData.label
                    selected: root.multiplier === delegate1.modelData.pct
                    onClicked: root.multiplier = delegate1.modelData.pct
                }
            }
            // qmllint enable unqualified
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 16
            spacing: 8
            Button {
                objectName: "tierDelete"
                visible: root.tier !== null
                flat: true
                font.capitalization: Font.MixedCase
                text: L10n.delete_
                Material.foreground: TvThemeX.tv.danger
                onClicked: TvPopups.closePopup(root, {
                        "id": root.tier.id,
                        "remove": true
                    })
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                flat: true
                font.capitalization: Font.MixedCase
                text: L10n.cancel
                onClicked: TvPopups.closePopup(root, false)
            }
            Button {
                objectName: "tierSave"
                highlighted: true
                font.capitalization: Font.MixedCase
                text: L10n.save
                onClicked: root.save()
            }
        }
    }
}
