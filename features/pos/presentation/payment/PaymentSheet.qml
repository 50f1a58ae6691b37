pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The payment sheet over the till: what is left to pay, the customer and the loyalty points,
// the payment methods, the amount received with its quick amounts, split payments and the
// confirmation. What it shows and does is the state's; the sheet lays it out. Enter in the
// amount field does not confirm: only the button does.
TillPopupBody {
    id: root
    objectName: "paymentSheet"

    bodyWidth: 480
    spacing: 12

    PaymentSheetState {
        id: sheet
        objectName: "paymentState"
        services: App.services
        onCloseRequested: TvPopups.closePopup(root, true)
        onNavigate: location => App.router.push(location)
        onNotice: notice => notices.show(notice)
        onPermissionWanted: name => check.requirePermission(root, name).then(allowed => {
            if (alive.shown)
                sheet.answerPermission(allowed)
        })
    }
    QtObject {
        id: alive
        property bool shown: true
    }
    // Once the sheet is up the customer display hears that payment is under way.
    Timer {
        interval: 0
        running: true
        onTriggered: sheet.shown()
    }
    Component.onDestruction: {
        alive.shown = false
        sheet.onScreen = false
    }
    Connections {
        target: L10n
        function onLanguageChanged() {
            sheet.languageShown()
        }
    }

    TvNotices {
        id: notices
    }
    PermissionCheck {
        id: check
    }

    readonly property bool tight: TvPopups.tvPopupTight(root)

    TvText {
        visible: !root.tight
        text: L10n.paymentTitle
        textStyle: TvThemeX.text.headlineSmall
        weight: 700
    }

    // --- What is left to pay ---
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: due.implicitHeight + 28
        radius: 16
        color: TvThemeX.colors.primaryContainer
        ColumnLayout {
            id: due
            x: 16
            y: 14
            width: parent.width - 32
            spacing: 2
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: sheet.anyPayment ? L10n.remainingToPay : L10n.totalToPay
                color: TvThemeX.colors.onPrimaryContainer
                weight: 600
            }
            TvText {
                objectName: "paymentRemaining"
                Layout.fillWidth: true
                Layout.preferredHeight: 44
                horizontalAlignment: Text.AlignLeft
                text: sheet.remainingText
                textStyle: TvThemeX.text.headlineLarge
                weight: 800
                color: TvThemeX.colors.onPrimaryContainer
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 14
            }
        }
    }

    // --- The customer ---
    TvPressable {
        objectName: "paymentCustomer"
        Layout.fillWidth: true
        implicitHeight: 48
        tapAction: () => TvPopups.showTvPopup(root, customerComponent)
        Accessible.name: customerText.text
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: TvThemeX.colors.outlineVariant
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 10
            TvIcon {
                name: sheet.hasCustomer ? "person" : "person_add"
                color: TvThemeX.colors.primary
            }
            TvText {
                id: customerText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: sheet.hasCustomer ? sheet.customerName : sheet.creditChosen ? L10n.chooseCustomer : L10n.chooseCustomer + " (" + L10n.optional + ")"
                elide: Text.ElideRight
                weight: sheet.hasCustomer ? 600 : 400
            }
        }
    }

    LoyaltyPayBox {
        Layout.fillWidth: true
        customerId: sheet.customerId
        amountDue: sheet.remaining
        paidWithPoints: sheet.loyaltyPaid
        onPay: amount => sheet.payWithPoints(amount)
    }

    TvText {
        visible: sheet.showEarn
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        text: L10n.messages.loyaltyWillEarn(sheet.earnPoints)
        color: TvThemeX.tv.success
        textStyle: TvThemeX.text.bodySmall
        weight: 600
    }

    // --- The payments entered ---
    Repeater {
        model: sheet.payments
        RowLayout {
            id: paymentRow
            required property var modelData
            Layout.fillWidth: true
            spacing: 8
            TvIcon {
                name: "check_circle"
                size: 20
                color: TvThemeX.tv.success
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: paymentRow.modelData.name
                elide: Text.ElideRight
            }
            TvText {
                text: paymentRow.modelData.amount
                weight: 700
            }
        }
    }

    // --- The methods ---
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: sheet.methods
            ChoiceChip {
                required property var modelData
                objectName: "paymentMethod_" + modelData.id
                label: modelData.name
                selected: modelData.selected
                onClicked: sheet.select(modelData.id)
            }
        }
    }

    // --- The amount ---
    TvText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        text: sheet.creditChosen ? L10n.amountPaidNow : L10n.amountReceived
        textStyle: TvThemeX.text.labelLarge
        color: TvThemeX.colors.onSurfaceVariant
    }
    TextField {
        id: amount
        objectName: "paymentAmount"
        Layout.fillWidth: true
        font.pixelSize: 22
        font.weight: Font.DemiBold
        text: sheet.amountText
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        validator: RegularExpressionValidator {
            regularExpression: /[0-9.,]*/
        }
        // Amounts read left to right in every language, the symbol after them.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        horizontalAlignment: TextInput.AlignLeft
        rightPadding: currency.implicitWidth + 12
        Accessible.name: sheet.creditChosen ? L10n.amountPaidNow : L10n.amountReceived
        Component.onCompleted: {
            forceActiveFocus()
            selectAll()
        }
        onTextEdited: sheet.amountText = text
        TvText {
            id: currency
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: sheet.currency
            color: TvThemeX.tv.muted
        }
    }

    Flow {
        visible: sheet.cashChosen
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: sheet.quickAmounts
            ChoiceChip {
                required property var modelData
                objectName: "paymentQuick"
                label: modelData.label
                onClicked: sheet.amountText = modelData.text
            }
        }
    }

    // --- Credit and change ---
    RowLayout {
        visible: sheet.creditChosen
        Layout.fillWidth: true
        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: L10n.creditAmount
        }
        TvText {
            objectName: "paymentCredit"
            text: sheet.creditText
            weight: 700
            color: TvThemeX.tv.warning
        }
    }
    TvBanner {
        objectName: "paymentCreditWarning"
        visible: sheet.creditNeedsCustomer
        Layout.fillWidth: true
        tone: TvBannerTone.warning
        text: L10n.errorCustomerRequired
    }
    RowLayout {
        visible: sheet.showChange
        Layout.fillWidth: true
        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: L10n.changeDue
        }
        TvText {
            objectName: "paymentChange"
            text: sheet.changeText
            textStyle: TvThemeX.text.titleMedium
            weight: 700
            color: TvThemeX.tv.success
        }
    }

    TvBanner {
        objectName: "paymentError"
        visible: sheet.error.length > 0
        Layout.fillWidth: true
        tone: TvBannerTone.error
        text: sheet.error
    }

    Button {
        objectName: "paymentSplit"
        visible: sheet.canSplit
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        flat: true
        font.capitalization: Font.MixedCase
        text: "+  " + L10n.splitPayment
        onClicked: sheet.split()
    }

    TvPrimaryButton {
        objectName: "paymentConfirm"
        Layout.fillWidth: true
        Layout.preferredHeight: 52
        label: L10n.confirmPayment
        trailingIcon: "check"
        loading: sheet.busy
        pressAction: sheet.canConfirm ? (() => sheet.confirm()) : null
    }

    Component {
        id: customerComponent
        CustomerPicker {}
    }
}
