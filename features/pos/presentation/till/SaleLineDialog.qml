import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The price and quantity dialog: the asked fields, the quick quantities and the line total. A
// tap outside closes it without an answer.
TvFieldDialog {
    id: root

    required property SaleLineDialogState form
    // Owned by the page that opened it, shown in the window's overlay.
    parent: Overlay.overlay
    property bool answered: false
    property var qtyField: null
    property var priceField: null

    title: root.form.title
    compactBelow: root.form.compactBelow
    maxWidth: 700
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Component.onCompleted: open()
    onClosed: {
        if (!root.answered && root.form)
            root.form.close()
        destroy()
    }

    function confirm() {
        if (root.form.confirm()) {
            root.answered = true
            root.close()
            return
        }
        const field = root.form.focusField() === "qty" ? root.qtyField : root.priceField
        if (field)
            field.forceActiveFocus()
    }

    // qmllint disable unqualified
    contentComponent: Component {
        ColumnLayout {
            spacing: 8
            implicitWidth: 360
            TvText {
                visible: root.form.askQty
                text: L10n.quantity
                textStyle: TvThemeX.text.labelLarge
                color: TvThemeX.tv.muted
            }
            TextField {
                id: qty
                objectName: "saleLineQty"
                visible: root.form.askQty
                Layout.fillWidth: true
                placeholderText: root.form.qtyHint
                text: root.form.qtyText
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                LayoutMirroring.enabled: false
                font.pixelSize: 24
                onTextEdited: root.form.qtyText = text
                onAccepted: root.form.askPrice ? price.forceActiveFocus() : root.confirm()
                rightPadding: qtySuffix.implicitWidth + 8
                Component.onCompleted: {
                    root.qtyField = qty
                    if (root.form.askQty)
                        forceActiveFocus()
                }
                TvText {
                    id: qtySuffix
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.form.unitSuffix
                    color: TvThemeX.tv.muted
                }
            }
            TvText {
                visible: root.form.qtyError
                text: L10n.askQtyInvalid
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.colors.error
            }
            Flow {
                visible: root.form.askQty
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: root.form.quick
                    Button {
                        font.capitalization: Font.MixedCase
                        required property var modelData
                        text: modelData.label
                        onClicked: root.form.pickQuick(modelData.value)
                    }
                }
            }
            TvText {
                visible: root.form.askPrice
                Layout.topMargin: root.form.askQty ? 16 : 0
                text: root.form.priceLabel
                textStyle: TvThemeX.text.labelLarge
                color: TvThemeX.tv.muted
            }
            TextField {
                id: price
                objectName: "saleLinePrice"
                visible: root.form.askPrice
                Layout.fillWidth: true
                placeholderText: root.form.priceLabel
                text: root.form.priceText
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                LayoutMirroring.enabled: false
                font.pixelSize: root.form.askQty ? 16 : 24
                onTextEdited: root.form.priceText = text
                onAccepted: root.confirm()
                rightPadding: priceSuffix.implicitWidth + 8
                Component.onCompleted: {
                    root.priceField = price
                    selectAll()
                    if (!root.form.askQty && root.form.askPrice)
                        forceActiveFocus()
                }
                TvText {
                    id: priceSuffix
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.form.currency
                    color: TvThemeX.tv.muted
                }
            }
            TvText {
                visible: root.form.priceError
                text: L10n.askPriceInvalid
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.colors.error
            }
            Rectangle {
                visible: root.form.askQty
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                radius: 12
                color: TvThemeX.colors.primaryContainer
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    TvText {
                        text: L10n.total
                        weight: 600
                    }
                    TvText {
                        Layout.fillWidth: true
                        horizontalAlignment: L10n.rightToLeft ? Text.AlignLeft : Text.AlignRight
                        text: root.form.total
                        size: 22
                        weight: 800
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 12
                        color: TvThemeX.colors.primary
                    }
                }
            }
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        label: L10n.cancel
        onClicked: root.close()
    }
    Button {
        font.capitalization: Font.MixedCase
        objectName: "saleLineAdd"
        highlighted: true
        text: L10n.add
        onClicked: root.confirm()
    }
}
