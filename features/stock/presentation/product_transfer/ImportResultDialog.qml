import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// What the import did: an information icon when some rows failed, else a check mark in the
// success colour; the counts and the failed lines; one button that closes it.
Popup {
    id: root

    required property ProductTransferMenuState state

    objectName: "importResult"
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    width: Math.min(440, (parent ? parent.width : 0) - 32)
    padding: 24

    background: Rectangle {
        radius: 16
        color: TvThemeX.colors.surface
    }

    contentItem: ColumnLayout {
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            TvIcon {
                name: root.state.resultHasFailures ? "info" : "check_circle"
                size: 28
                color: root.state.resultHasFailures ? TvThemeX.colors.primary : TvThemeX.tv.success
            }
            TvText {
                Layout.fillWidth: true
                text: L10n.importDone
                textStyle: TvThemeX.text.titleLarge
                weight: 600
                wrapMode: Text.Wrap
            }
        }
        TvText {
            objectName: "resultText"
            Layout.fillWidth: true
            text: root.state.resultText
            textStyle: TvThemeX.text.bodyMedium
            wrapMode: Text.Wrap
        }
        TvPrimaryButton {
            objectName: "resultClose"
            Layout.alignment: Qt.AlignRight
            Layout.preferredWidth: 160
            label: L10n.close
            pressAction: () => root.close()
        }
    }
}
