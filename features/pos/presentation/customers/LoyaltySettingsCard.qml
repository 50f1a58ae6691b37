import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The shop's loyalty scheme: the switch, the amount for one point, the value of 100 points, the
// expiry and the levels. Every change is saved at once; there is no save button.
TvCard {
    id: root
    objectName: "loyaltySettingsCard"

    implicitHeight: column.implicitHeight + 16

    LoyaltySettingsState {
        id: settings
        services: App.services
    }

    property var editing: null

    function editTier(tier) {
        root.editing = tier;
        TvPopups.showTvPopup(root, tierComponent).then(answer => {
                if (!answer)
                    return;
                if (answer.remove)
                    settings.removeTier(answer.id);
                else
                    settings.saveTier(answer.id, answer.name, answer.minSpent, answer.multiplierPct);
            });
    }

    function amountOnly(previous, next) {
        return next.replace(/[^0-9.,]/g, "");
    }

    // Built by the popup's loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: tierComponent
        TierDialog {
            tier: root.editing
            symbol: settings.symbol
        }
    }

    // qmllint enable unqualified
    ColumnLayout {
        id: column
        width: root.width
        y: 8
        spacing: 0

        SettingSwitchRow {
            objectName: "loyaltySwitch"
            Layout.fillWidth: true
            iconName: "loyalty"
            title: L10n.loyaltyTitle
            subtitle: L10n.loyaltySettingHint
            on: settings.enabled
            onSwitched: value => settings.setEnabled(value)
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            visible: settings.enabled && settings.ready
            spacing: 0

            TvTextField {
                id: earnField
                objectName: "loyaltyEarnEvery"
                Layout.fillWidth: true
                label: L10n.loyaltyEarnEvery
                keyboardType: "decimal"
                textDirection: "ltr"
                inputFormatter: root.amountOnly
                // qmllint disable unqualified
                suffix: Component {
                    TvText {
                        text: settings.symbol
                        color: TvThemeX.tv.muted
                    }
                }
                // qmllint enable unqualified
                text: settings.earnEvery
                onEdited: text => settings.typed(text, valueField.text)
            }
            TvTextField {
                id: valueField
                objectName: "loyaltyValue100"
                Layout.fillWidth: true
                Layout.topMargin: 12
                label: L10n.loyaltyValue100
                keyboardType: "decimal"
                textDirection: "ltr"
                inputFormatter: root.amountOnly
                // qmllint disable unqualified
                suffix: Component {
                    TvText {
                        text: settings.symbol
                        color: TvThemeX.tv.muted
                    }
                }
                // qmllint enable unqualified
                text: settings.value100
                onEdited: text => settings.typed(earnField.text, text)
            }
            TvText {
                Layout.fillWidth: true
                Layout.topMargin: 16
                horizontalAlignment: Text.AlignLeft
                text: L10n.loyaltyExpiry
                textStyle: TvThemeX.text.labelLarge
            }
            ComboBox {
                objectName: "loyaltyExpiry"
                Layout.fillWidth: true
                textRole: "label"
                valueRole: "value"
                model: [{
                        "value": 0,
                        "label": L10n.loyaltyExpiryNever
                    }, {
                        "value": 3,
                        "label": L10n.messages.loyaltyExpiryMonths(3)
                    }, {
                        "value": 6,
                        "label": L10n.messages.loyaltyExpiryMonths(6)
                    }, {
                        "value": 12,
                        "label": L10n.messages.loyaltyExpiryMonths(12)
                    }, {
                        "value": 24,
                        "label": L10n.messages.loyaltyExpiryMonths(24)
                    }]
                currentIndex: {
                    const m = settings.expiryMonths;
                    return m === 3 ? 1 : m === 6 ? 2 : m === 12 ? 3 : m === 24 ? 4 : 0;
                }
                onActivated: index => settings.setExpiry(valueAt(index))
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: L10n.loyaltyExpiryHint
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: L10n.loyaltyTiers
                    textStyle: TvThemeX.text.titleSmall
                    weight: 600
                }
                Button {
                    objectName: "loyaltyTierAdd"
                    flat: true
                    font.capitalization: Font.MixedCase
                    text: "+ " + L10n.loyaltyTierAdd
                    onClicked: root.editTier(null)
                }
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: L10n.loyaltyTiersHint
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
            // The delegates read the page's own objects.
            // qmllint disable unqualified
            Repeater {
                model: settings.tiers
                ItemDelegate {
                    id: tierRow
                    required property var modelData
                    objectName: "loyaltyTierRow"
                    Layout.fillWidth: true
                    implicitHeight: 56
                    onClicked: root.editTier(tierRow.modelData)
                    contentItem: RowLayout {
                        spacing: 12
                        TvIcon {
                            name: "workspace_premium"
                            color: TvThemeX.colors.primary
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: tierRow.modelData.name
                                weight: 600
                                elide: Text.ElideRight
                            }
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: tierRow.modelData.line
                                textStyle: TvThemeX.text.bodySmall
                                color: TvThemeX.tv.muted
                                wrapMode: Text.Wrap
                            }
                        }
                        TvIcon {
                            name: L10n.rightToLeft ? "chevron_left" : "chevron_right"
                            color: TvThemeX.tv.muted
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
