import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// Delegates and components reach the ids of this file, which qmllint of this Qt version does not follow.
// qmllint disable unqualified

// One line of the stock document form: the product, its stock in the depot, the quantity,
// the unit cost or price, and for a product with lots the lot number and expiry. A line that
// takes more than the depot holds has a danger border.
Rectangle {
    id: root

    // The line's row of the form (DocumentFormPageState.lines).
    property var line: ({})
    // The label of the amount field; empty hides it.
    property string amountLabel
    // The shop's currency, at the end of the amount field.
    property string amountSymbol
    signal qtyEdited(string text)
    signal amountEdited(string text)
    signal lotEdited(string text)
    signal expiryRequested
    signal removeRequested

    readonly property bool isShort: root.line.short === true
    readonly property bool narrow: width < 420

    // Digits, "." and "," only.
    function numbersOnly(before, after) {
        return /^[0-9.,]*$/.test(after) ? after : before
    }

    function validate() {
        qty.validate()
        if (amount.visible)
            amount.validate()
    }

    Layout.fillWidth: true
    implicitHeight: body.implicitHeight + 24
    radius: 12
    color: TvThemeX.colors.surface
    border.width: root.isShort ? 1.5 : 1
    border.color: root.isShort ? TvThemeX.tv.danger : TvThemeX.tv.line

    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ProductAvatar {
                name: root.line.name || ""
                imagePath: root.line.imagePath || null
                product: root.line.product || null
                size: 36
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: root.line.name || ""
                    textStyle: TvThemeX.text.titleSmall
                    weight: 600
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                TvText {
                    objectName: "lineAvailable"
                    Layout.fillWidth: true
                    visible: (root.line.availableText || "").length > 0
                    horizontalAlignment: Text.AlignLeft
                    text: root.line.availableText || ""
                    textStyle: TvThemeX.text.bodySmall
                    weight: root.isShort ? 600 : 400
                    color: root.isShort ? TvThemeX.tv.danger : TvThemeX.tv.muted
                }
            }
            ToolButton {
                objectName: "lineRemove"
                implicitWidth: 44
                implicitHeight: 44
                Accessible.name: L10n.delete_
                ToolTip.visible: hovered
                ToolTip.text: L10n.delete_
                onClicked: root.removeRequested()
                contentItem: TvIcon {
                    name: "close"
                    size: 22
                    color: TvThemeX.tv.muted
                }
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: root.narrow || !amount.visible ? (amount.visible ? 2 : 1) : 2
            columnSpacing: 12
            rowSpacing: 10

            TvTextField {
                id: qty
                objectName: "lineQty"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                label: L10n.quantity
                text: root.line.qtyText || ""
                keyboardType: "decimal"
                textDirection: "ltr"
                inputFormatter: root.numbersOnly
                validator: () => root.line.qtyError || ""
                suffix: (root.line.unitSuffix || "").length > 0 ? qtySuffix : null
                onEdited: text => root.qtyEdited(text)
                Component {
                    id: qtySuffix
                    FieldSuffix {
                        text: root.line.unitSuffix || ""
                    }
                }
            }
            TvTextField {
                id: amount
                objectName: "lineAmount"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                visible: root.amountLabel.length > 0
                label: root.amountLabel
                text: root.line.amountText || ""
                keyboardType: "decimal"
                textDirection: "ltr"
                inputFormatter: root.numbersOnly
                validator: () => root.line.amountError || ""
                suffix: amountSuffix
                onEdited: text => root.amountEdited(text)
                Component {
                    id: amountSuffix
                    FieldSuffix {
                        text: root.amountSymbol
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: root.line.lotFields === true
            spacing: 12
            TvTextField {
                objectName: "lineLot"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: L10n.lotNumber
                text: root.line.lotNumber || ""
                textCapitalization: "characters"
                onEdited: text => root.lotEdited(text)
            }
            OutlinedAction {
                objectName: "lineExpiry"
                Layout.alignment: Qt.AlignBottom
                iconName: "event"
                label: (root.line.expiryText || "").length > 0 ? root.line.expiryText : L10n.lotExpiry
                onClicked: root.expiryRequested()
            }
        }
    }
}
