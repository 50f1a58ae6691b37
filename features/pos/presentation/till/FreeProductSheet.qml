import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// A free line with a typed price and an optional note that becomes its name. Closes with
// {price, note} once the till has taken the line; an unreadable or zero price keeps it open.
TillPopupBody {
    id: root

    required property PosPageState till

    bodyWidth: 440
    spacing: 12

    function done() {
        if (root.till.addFreeProduct(price.text, note.text, ""))
            TvPopups.closePopup(root, true)
    }

    readonly property bool tight: TvPopups.tvPopupTight(root)

    TvText {
        visible: !root.tight
        text: L10n.freeAmount
        textStyle: TvThemeX.text.titleLarge
        weight: 700
    }
    GridLayout {
        Layout.fillWidth: true
        columns: root.tight ? 2 : 1
        columnSpacing: 12
        rowSpacing: 12
        TextField {
            id: price
            objectName: "freeProductPrice"
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            placeholderText: L10n.price
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: RegularExpressionValidator {
                regularExpression: /[0-9.,]*/
            }
            LayoutMirroring.enabled: false
            rightPadding: currency.implicitWidth + 8
            Component.onCompleted: forceActiveFocus()
            onAccepted: root.done()
            TvText {
                id: currency
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: root.till.currency
                color: TvThemeX.tv.muted
            }
        }
        TextField {
            id: note
            objectName: "freeProductNote"
            Layout.fillWidth: true
            Layout.preferredWidth: 3
            placeholderText: L10n.freeProductNote + " — " + L10n.freeProductNoteHint
            maximumLength: 80
            onAccepted: root.done()
        }
    }
    TvPrimaryButton {
        objectName: "freeProductAdd"
        Layout.fillWidth: true
        label: L10n.addLine
        pressAction: () => root.done()
    }
}
