import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The customer's points on the payment sheet: the balance, what it is still worth on this
// ticket, and a button that pays as much of the amount due as the points cover. It takes no
// space without points to spend.
Rectangle {
    id: root

    property string customerId
    property real amountDue: 0
    property real paidWithPoints: 0
    signal pay(real amount)

    LoyaltyPayBoxState {
        id: box
        services: App.services
        customerId: root.customerId
        amountDue: root.amountDue
        paidWithPoints: root.paidWithPoints
        onPay: amount => root.pay(amount)
    }

    visible: root.customerId.length > 0 && box.shown
    implicitWidth: 320
    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: TvThemeX.tv.successSoft

    RowLayout {
        id: row
        x: 12
        y: 12
        width: root.width - 24
        spacing: 12

        TvIcon {
            name: "loyalty"
            color: TvThemeX.tv.success
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: box.balanceText
                weight: 600
                elide: Text.ElideRight
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: "= " + box.valueText
                textStyle: TvThemeX.text.bodySmall
                weight: 700
                elide: Text.ElideRight
            }
        }
        Button {
            objectName: "loyaltyUse"
            font.capitalization: Font.MixedCase
            highlighted: true
            enabled: box.canUse
            text: L10n.loyaltyUse
            onClicked: box.use()
        }
    }
}
