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
    // The compact title carries the line total at its end when the quantity is asked.
    titleComponent: Component {
        RowLayout {
            id: titleRow
            property bool compact: false
            spacing: 8
            TvText {
                Layout.fillWidth: true
                text: root.form.title
                textStyle: titleRow.compact ? TvThemeX.text.titleMedium : TvThemeX.text.titleLarge
                weight: titleRow.compact ? 0 : 600
                wrapMode: titleRow.compact ? Text.NoWrap : Text.Wrap
                maximumLineCount: titleRow.compact ? 1 : 2
                elide: Text.ElideRight
            }
            TvText {
                visible: titleRow.compact && root.form.askQty
                text: L10n.total
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
            }
            TvText {
                objectName: "saleLineTitleTotal"
                visible: titleRow.compact && root.form.askQty
                Layout.maximumWidth: 150
                text: root.form.total
                textStyle: TvThemeX.text.titleMedium
                weight: 800
                color: TvThemeX.colors.primary
                LayoutMirroring.enabled: false
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
            }
        }
    }

    // One set of fields in both layouts, so that a field keeps its text, caret and focus when
    // the dialog turns compact: regular, one column; compact, the fields in one row, the quick
    // quantities after them on a wide screen or under them on a narrow one.
    contentComponent: Component {
        GridLayout {
            id: grid
            property bool compact: false
            readonly property bool wideScreen: root.parent && root.parent.width >= 600
            readonly property bool both: root.form.askQty && root.form.askPrice
            readonly property int fieldWidth: root.form.askQty ? 132 : 240
            readonly property bool chipsBeside: compact && wideScreen
            columns: !compact ? 1 : (chipsBeside ? 3 : 2)
            columnSpacing: 12
            rowSpacing: compact ? 4 : 8
            // The width of a cell: one column of 360; compact, fixed beside the chips on a wide
            // screen, else a share of a 360 row.
            readonly property real cellWidth: !compact ? 360 : (chipsBeside ? fieldWidth : (both ? 174 : 360))
            readonly property real chipsWidth: (both ? 660 : 520) - (both ? 2 : 1) * (fieldWidth + 12)

            ColumnLayout {
                id: qtyCell
                visible: root.form.askQty
                Layout.row: 0
                Layout.column: 0
                Layout.fillWidth: !grid.chipsBeside
                Layout.preferredWidth: grid.cellWidth
                Layout.maximumWidth: grid.chipsBeside ? grid.fieldWidth : 100000
                Layout.alignment: Qt.AlignTop
                spacing: grid.compact ? 2 : 8
                TvText {
                    text: L10n.quantity
                    textStyle: grid.compact ? TvThemeX.text.labelMedium : TvThemeX.text.labelLarge
                    color: TvThemeX.tv.muted
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                TextField {
                    id: qty
                    objectName: "saleLineQty"
                    Layout.fillWidth: true
                    placeholderText: root.form.qtyHint
                    text: root.form.qtyText
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    LayoutMirroring.enabled: false
                    // The suffix stays at the right end in both directions.
                    LayoutMirroring.childrenInherit: true
                    font: grid.compact ? TvThemeX.text.titleLarge.font : TvThemeX.text.headlineLarge.font
                    topPadding: grid.compact ? 6 : 8
                    bottomPadding: grid.compact ? 6 : 16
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
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: L10n.askQtyInvalid
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.colors.error
                }
            }
            Flow {
                id: chips
                objectName: "saleLineChips"
                visible: root.form.askQty
                Layout.row: grid.compact ? (grid.chipsBeside ? 0 : 1) : 1
                Layout.column: grid.chipsBeside ? 2 : 0
                Layout.columnSpan: grid.compact && !grid.chipsBeside ? 2 : 1
                Layout.fillWidth: true
                Layout.preferredWidth: grid.chipsBeside ? grid.chipsWidth : 360
                Layout.minimumWidth: grid.chipsBeside ? grid.chipsWidth : 0
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: grid.chipsBeside ? 14 : 0
                spacing: 8
                Repeater {
                    model: root.form.quick
                    Button {
                        font.capitalization: Font.MixedCase
                        required property var modelData
                        // Normal tap targets only beside the fields of a wide compact row.
                        topInset: grid.chipsBeside ? 6 : 2
                        bottomInset: grid.chipsBeside ? 6 : 2
                        implicitHeight: grid.chipsBeside ? 48 : 40
                        text: modelData.label
                        onClicked: root.form.pickQuick(modelData.value)
                    }
                }
            }
            ColumnLayout {
                id: priceCell
                visible: root.form.askPrice
                Layout.row: grid.compact ? 0 : 2
                Layout.column: grid.compact && root.form.askQty ? 1 : 0
                Layout.fillWidth: !grid.chipsBeside
                Layout.preferredWidth: grid.cellWidth
                Layout.maximumWidth: grid.chipsBeside ? grid.fieldWidth : 100000
                Layout.columnSpan: grid.compact && !root.form.askQty && !grid.chipsBeside ? 2 : 1
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: !grid.compact && root.form.askQty ? 16 : 0
                spacing: grid.compact ? 2 : 8
                TvText {
                    text: root.form.priceLabel
                    textStyle: grid.compact ? TvThemeX.text.labelMedium : TvThemeX.text.labelLarge
                    color: TvThemeX.tv.muted
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                TextField {
                    id: price
                    objectName: "saleLinePrice"
                    Layout.fillWidth: true
                    placeholderText: root.form.priceLabel
                    text: root.form.priceText
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    LayoutMirroring.enabled: false
                    // The suffix stays at the right end in both directions.
                    LayoutMirroring.childrenInherit: true
                    font: grid.compact ? TvThemeX.text.titleLarge.font
                                       : (root.form.askQty ? TvThemeX.text.bodyLarge.font : TvThemeX.text.headlineLarge.font)
                    topPadding: grid.compact ? 6 : 8
                    bottomPadding: grid.compact ? 6 : 16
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
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: L10n.askPriceInvalid
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.colors.error
                }
            }
            Rectangle {
                visible: root.form.askQty && !grid.compact
                Layout.row: 3
                Layout.column: 0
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
                        objectName: "saleLineTotal"
                        Layout.fillWidth: true
                        horizontalAlignment: L10n.rightToLeft ? Text.AlignLeft : Text.AlignRight
                        text: root.form.total
                        size: 22
                        weight: 800
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 12
                        color: TvThemeX.colors.primary
                        LayoutMirroring.enabled: false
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
