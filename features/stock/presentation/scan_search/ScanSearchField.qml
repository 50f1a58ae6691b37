import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The one search box of the product screens and the till: typing tells `changed` after a
// short pause, Enter (or a code read by the camera) tells `code`, the clear button empties the
// field at once, and the scan button opens the camera, or runs the caller's scanAction.
Item {
    id: root

    // When set, the field is dense and exactly this high.
    property real denseHeight: NaN
    // The caller's own scan (a function); null opens the single-code scanner.
    property var scanAction: null
    // Empty the field after a code typed and confirmed with Enter.
    property bool clearOnSubmit: false
    // The hint; empty shows "Search or scan a code".
    property string hint
    property bool autofocus: false
    property string initialText
    readonly property string text: state.text
    readonly property alias input: input

    // The text 220 ms after the last change; the empty text at once on clear.
    signal changed(string text)
    // A code typed and confirmed, or read by the camera.
    signal code(string code)

    readonly property bool dense: !isNaN(denseHeight)

    implicitWidth: 320
    implicitHeight: dense ? denseHeight : 48

    function forceInputFocus() {
        input.forceActiveFocus()
    }

    ScanSearchFieldState {
        id: state
        clearOnSubmit: root.clearOnSubmit
        onChanged: text => root.changed(text)
        onCode: code => root.code(code)
        onTextChanged: {
            if (input.text !== state.text)
                input.text = state.text
        }
    }

    BarcodeScanner {
        id: scanner
    }

    Component.onCompleted: {
        state.start(root.initialText)
        input.text = state.text
        if (root.autofocus)
            input.forceActiveFocus()
    }
    Component.onDestruction: state.onScreen = false

    Rectangle {
        id: box
        anchors.fill: parent
        radius: 8
        color: TvThemeX.controls.inputFill
        border.width: input.activeFocus ? 1.5 : TvThemeX.controls.inputBorderWidth
        border.color: input.activeFocus ? TvThemeX.colors.primary : TvThemeX.controls.inputBorder

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: root.dense ? 12 : 14
            anchors.rightMargin: root.dense ? 4 : 6
            spacing: 8

            TvIcon {
                name: "search"
                size: 22
                color: TvThemeX.tv.muted
            }

            TextField {
                id: input
                objectName: "scanSearchInput"
                Layout.fillWidth: true
                Layout.fillHeight: true
                leftPadding: 0
                rightPadding: 0
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                background: null
                font: TvThemeX.text.bodyLarge.font
                color: TvThemeX.colors.onSurface
                placeholderText: root.hint.length > 0 ? root.hint : L10n.searchOrScan
                placeholderTextColor: TvThemeX.tv.faint
                selectionColor: TvThemeX.colors.primaryContainer
                selectedTextColor: TvThemeX.colors.onSurface
                inputMethodHints: Qt.ImhNoPredictiveText
                EnterKey.type: Qt.EnterKeySearch
                onTextEdited: state.edit(input.text)
                onAccepted: state.submit()
            }

            ToolButton {
                id: clearButton
                objectName: "scanSearchClear"
                visible: state.text.length > 0
                implicitWidth: root.dense ? 36 : 40
                implicitHeight: implicitWidth
                focusPolicy: Qt.TabFocus
                ToolTip.visible: hovered
                ToolTip.text: L10n.cancel
                Accessible.name: L10n.cancel
                onClicked: {
                    state.clear()
                    input.forceActiveFocus()
                }
                contentItem: TvIcon {
                    name: "close"
                    size: 20
                    color: TvThemeX.colors.onSurfaceVariant
                }
            }

            ToolButton {
                id: scanButton
                objectName: "scanSearchScan"
                implicitWidth: root.dense ? 36 : 40
                implicitHeight: implicitWidth
                focusPolicy: Qt.TabFocus
                ToolTip.visible: hovered
                ToolTip.text: L10n.scanBarcode
                Accessible.name: L10n.scanBarcode
                onClicked: {
                    if (typeof root.scanAction === "function") {
                        root.scanAction()
                        return
                    }
                    const field = state
                    scanner.scanBarcode(root).then(code => {
                        if (code && field)
                            field.scanned(code)
                    })
                }
                contentItem: TvIcon {
                    name: "qr_code_scanner"
                    size: 22
                    color: TvThemeX.colors.primary
                }
            }
        }
    }
}
