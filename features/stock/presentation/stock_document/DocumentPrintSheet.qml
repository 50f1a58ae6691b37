import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The A4 / A5 sheet of a stock document: written as a PDF file or sent to the print dialog.
// The paper starts on the shop's document settings each time it opens and is never saved.
TvFieldDialog {
    id: root

    required property DocumentDetailPageState detail
    property bool a5: false

    objectName: "documentPrintSheet"
    title: L10n.docPrintTitle
    maxWidth: 440
    onAboutToShow: root.a5 = root.detail.paperA5

    // qmllint disable unqualified
    contentComponent: Component {
        ColumnLayout {
            spacing: 16
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: L10n.docPrintHint
                textStyle: TvThemeX.text.bodyMedium
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
            RowLayout {
                spacing: 8
                Repeater {
                    model: [{ label: "A4", value: false }, { label: "A5", value: true }]
                    delegate: Button {
                        required property var modelData
                        objectName: "paper" + modelData.label
                        text: modelData.label
                        checkable: true
                        checked: root.a5 === modelData.value
                        highlighted: checked
                        implicitHeight: 44
                        implicitWidth: 72
                        onClicked: root.a5 = modelData.value
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Button {
                    objectName: "documentPdf"
                    text: "PDF"
                    enabled: !root.detail.printing
                    implicitHeight: 48
                    onClicked: root.saveDialog.open()
                }
                TvPrimaryButton {
                    objectName: "documentPrint"
                    Layout.fillWidth: true
                    label: L10n.printLabel
                    loading: root.detail.printing
                    pressAction: () => root.detail.print(root.a5)
                }
            }
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        label: L10n.close
        onClicked: root.reject()
    }

    readonly property FileDialog saveDialog: FileDialog {
        fileMode: FileDialog.SaveFile
        currentFile: "file:" + root.detail.fileName
        nameFilters: ["PDF (*.pdf)"]
        onAccepted: root.detail.savePdf(root.a5, String(selectedFile))
    }
}
