import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Printing
import Talvorin.Theme
import Talvorin.Widgets

// The membership card: the picture with the customer's EAN-13 code, the hint, share and print.
Item {
    id: root

    property var customer: ({})

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 16

    CardSheetState {
        id: sheet
        services: App.services
        customer: root.customer
        onProblem: text => TvMessenger.problem(text)
    }
    Component.onDestruction: sheet.onScreen = false

    ColumnLayout {
        id: column
        x: 16
        width: root.width - 32
        spacing: 0

        PrintablePreview {
            id: picture
            objectName: "customerCardPicture"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(380, column.width)
            Layout.preferredHeight: Layout.preferredWidth / (85.6 / 54)
            // qmllint disable type
            view: sheet.view
            // qmllint enable type
        }
        TvText {
            Layout.fillWidth: true
            Layout.topMargin: 12
            horizontalAlignment: Text.AlignHCenter
            text: L10n.cardHint
            textStyle: TvThemeX.text.bodySmall
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 16
            spacing: 12
            Button {
                objectName: "cardShare"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                font.capitalization: Font.MixedCase
                enabled: !sheet.busy
                text: L10n.share
                onClicked: sheet.shareCard()
            }
            Button {
                objectName: "cardPrint"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                highlighted: true
                font.capitalization: Font.MixedCase
                text: L10n.printReceipt
                onClicked: sheet.printCard()
            }
        }
    }
}
