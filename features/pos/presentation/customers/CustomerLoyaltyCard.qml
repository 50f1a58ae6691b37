import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// A customer's loyalty account: the balance and its value, points about to expire, the level
// and what the next one needs, the latest moves (showMoves), the membership card and the manual
// adjustment. It takes no space while the scheme is off and the customer never had points.
TvCard {
    id: root
    objectName: "customerLoyaltyCard"

    property string customerId
    property bool showMoves: true

    function openCard() {
        loyalty.openCard();
    }

    visible: loyalty.shown
    implicitHeight: visible ? column.implicitHeight + 32 : 0

    CustomerLoyaltyCardState {
        id: loyalty
        services: App.services
        customerId: root.customerId
        showMoves: root.showMoves
        onCustomerCard: customer => cards.showCustomerCard(root, customer)
        onProblem: text => TvMessenger.problem(text)
    }
    Component.onDestruction: loyalty.onScreen = false

    PermissionCheck {
        id: check
    }
    CustomerCard {
        id: cards
    }

    function adjust() {
        check.requirePermission(root, "customerDebt").then(allowed => {
                if (allowed)
                    TvPopups.showTvPopup(root, adjustComponent).then(answer => {
                            if (answer)
                                loyalty.adjust(answer.add, answer.points, answer.note);
                        });
            });
    }

    // Built by the popup's loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: adjustComponent
        PointsAdjustDialog {
        }
    }

    // qmllint enable unqualified
    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            TvIcon {
                name: "loyalty"
                color: TvThemeX.colors.primary
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: L10n.loyaltyTitle
                textStyle: TvThemeX.text.titleMedium
                weight: 600
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "loyaltyCardButton"
                implicitWidth: 44
                implicitHeight: 44
                ToolTip.visible: hovered
                ToolTip.text: L10n.cardTitle
                Accessible.name: L10n.cardTitle
                onClicked: loyalty.openCard()
                contentItem: TvIcon {
                    name: "qr_code_2"
                    color: TvThemeX.colors.onSurface
                }
            }
            Button {
                objectName: "loyaltyAdjustButton"
                flat: true
                font.capitalization: Font.MixedCase
                text: L10n.loyaltyAdjust
                onClicked: root.adjust()
            }
        }
        TvText {
            objectName: "loyaltyBalance"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: loyalty.balanceText
            textStyle: TvThemeX.text.headlineSmall
            weight: 700
            color: TvThemeX.colors.primary
        }
        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: loyalty.valueText
            weight: 700
            color: TvThemeX.tv.muted
        }
        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            visible: loyalty.expiringText.length > 0
            text: loyalty.expiringText
            textStyle: TvThemeX.text.bodySmall
            weight: 600
            color: TvThemeX.tv.warning
            wrapMode: Text.Wrap
        }
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 12
            visible: loyalty.hasTiers
            spacing: 8
            Rectangle {
                visible: loyalty.tierName.length > 0
                radius: 8
                color: TvThemeX.colors.primaryContainer
                implicitWidth: tierRow.implicitWidth + 20
                implicitHeight: 32
                Row {
                    id: tierRow
                    anchors.centerIn: parent
                    spacing: 6
                    TvIcon {
                        name: "workspace_premium"
                        size: 18
                        color: TvThemeX.colors.onPrimaryContainer
                    }
                    TvText {
                        text: loyalty.tierName
                        weight: 600
                        color: TvThemeX.colors.onPrimaryContainer
                    }
                }
            }
            TvText {
                height: 32
                verticalAlignment: Text.AlignVCenter
                text: loyalty.spentText
            }
        }
        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            visible: loyalty.hasTiers && loyalty.nextTierText.length > 0
            text: loyalty.nextTierText
            textStyle: TvThemeX.text.bodySmall
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 8
            implicitHeight: 1
            visible: loyalty.moves.length > 0
            color: TvThemeX.tv.line
        }
        // The delegates read the page's own objects.
        // qmllint disable unqualified
        Repeater {
            model: loyalty.moves
            RowLayout {
                id: moveRow
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: moveRow.modelData.when + "  ·  " + moveRow.modelData.label
                    textStyle: TvThemeX.text.bodySmall
                    elide: Text.ElideRight
                }
                TvText {
                    text: moveRow.modelData.points
                    weight: 700
                    LayoutMirroring.enabled: false
                    color: moveRow.modelData.gain ? TvThemeX.tv.success : TvThemeX.tv.danger
                }
            }
        }
        // qmllint enable unqualified
    }
}
