import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The document print sheet: showPdfPrintSheet(context, source) with a page state that can give
// its document (a PdfDocumentSource); A4 or A5, then the PDF shared or printed through the
// system print dialog. The promise resolves when the sheet closes.
Item {
    id: root

    property QtObject source: null

    function showPdfPrintSheet(context, source) {
        root.source = source
        return TvPopups.showTvPopup(context, sheet)
    }

    // Built by the popup's loader, in this file's context.
    // qmllint disable unqualified
    Component {
        id: sheet
        ColumnLayout {
            id: body
            objectName: "pdfPrintSheet"
            implicitWidth: 480
            spacing: 12

            PdfPrintSheetState {
                id: printer
                services: App.services
                source: root.source
                onFailed: TvMessenger.problem(L10n.printError)
            }
            Component.onDestruction: printer.onScreen = false

            TvText {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                horizontalAlignment: Text.AlignLeft
                text: L10n.docPrintTitle
                textStyle: TvThemeX.text.titleLarge
                weight: 600
            }
            TvText {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                horizontalAlignment: Text.AlignLeft
                text: L10n.docPrintHint
                textStyle: TvThemeX.text.bodyMedium
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
            ChoiceChips {
                objectName: "paperChoice"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                namePrefix: "paper"
                options: [{
                        "value": false,
                        "label": "A4"
                    }, {
                        "value": true,
                        "label": "A5"
                    }]
                current: printer.paperA5
                onChosen: value => printer.paperA5 = value
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 12
                InvoiceOutlinedButton {
                    objectName: "pdfShare"
                    Layout.preferredHeight: 52
                    Layout.fillWidth: true
                    enabled: !printer.busy
                    iconName: "share"
                    text: "PDF"
                    onClicked: printer.share()
                }
                TvPrimaryButton {
                    objectName: "pdfPrint"
                    Layout.fillWidth: true
                    label: L10n.printLabel
                    loading: printer.busy
                    pressAction: () => printer.print()
                }
            }
        }
    }
    // qmllint enable unqualified
}
