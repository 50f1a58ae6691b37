import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme

// Shown while a confirmed import runs: how many rows of how many are done. It cannot be
// closed; it goes when the import has ended.
Popup {
    id: root

    required property ProductTransferMenuState state

    objectName: "importProgress"
    visible: root.state.importing
    modal: true
    dim: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: Math.min(400, (parent ? parent.width : 0) - 32)
    padding: 24

    background: Rectangle {
        radius: 16
        color: TvThemeX.colors.surface
    }

    contentItem: ColumnLayout {
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: 16
        TvText {
            Layout.fillWidth: true
            text: L10n.productsImport
            textStyle: TvThemeX.text.titleLarge
            weight: 600
        }
        ProgressBar {
            Layout.fillWidth: true
            // A popup is outside the page's theme scope: its colour is given here.
            Material.accent: TvThemeX.colors.primary
            from: 0
            to: Math.max(1, root.state.progressTotal)
            value: root.state.progressDone
        }
        TvText {
            Layout.fillWidth: true
            text: L10n.messages.importProgress(root.state.progressDone, root.state.progressTotal)
            textStyle: TvThemeX.text.bodyMedium
            color: TvThemeX.tv.muted
        }
    }
}
