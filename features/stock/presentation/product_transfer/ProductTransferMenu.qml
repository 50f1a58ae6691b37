import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The stock page's product CSV menu: an icon button that offers the export, the import and the
// template. What an entry does is the state's; this view opens the preview sheet, the progress
// and the result dialogs when the state asks, and shows its notices.
ToolButton {
    id: root

    required property ProductTransferMenuState state

    implicitWidth: 48
    implicitHeight: 48
    ToolTip.visible: hovered
    ToolTip.text: L10n.productsTransfer
    Accessible.name: L10n.productsTransfer
    onClicked: entries.open()
    Component.onDestruction: root.state.onScreen = false

    contentItem: TvIcon {
        name: "import_export"
        color: TvThemeX.colors.onSurfaceVariant
    }

    component Entry: MenuItem {
        id: entry
        property string iconName
        property string title
        property string subtitle

        implicitHeight: subtitle.length > 0 ? 64 : 48
        contentItem: RowLayout {
            spacing: 16
            LayoutMirroring.enabled: L10n.rightToLeft
            LayoutMirroring.childrenInherit: true
            TvIcon {
                name: entry.iconName
                size: 22
                color: TvThemeX.colors.onSurfaceVariant
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                TvText {
                    Layout.fillWidth: true
                    text: entry.title
                    textStyle: TvThemeX.text.bodyLarge
                }
                TvText {
                    Layout.fillWidth: true
                    visible: entry.subtitle.length > 0
                    text: entry.subtitle
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                }
            }
        }
    }

    Menu {
        id: entries
        objectName: "productTransferEntries"
        // The entry runs once the menu has gone, so that nothing it opens meets the menu.
        property string chosen
        onClosed: {
            const entry = chosen
            chosen = ""
            if (entry.length > 0)
                root.state.choose(entry)
        }
        // Under the button, on the side of its end.
        x: L10n.rightToLeft ? 0 : root.width - width
        y: root.height
        width: 320
        topPadding: 6
        bottomPadding: 6

        background: Rectangle {
            implicitWidth: 320
            radius: 12
            color: TvThemeX.colors.surface
            border.width: 1
            border.color: TvThemeX.tv.line
        }

        Entry {
            objectName: "entryExport"
            iconName: "file_download"
            title: L10n.productsExport
            subtitle: L10n.productsExportHint
            onTriggered: entries.chosen = "export"
        }
        Entry {
            objectName: "entryImport"
            iconName: "file_upload"
            title: L10n.productsImport
            subtitle: L10n.productsImportHint
            onTriggered: entries.chosen = "import"
        }
        Entry {
            objectName: "entryTemplate"
            iconName: "description"
            title: L10n.productsTemplate
            onTriggered: entries.chosen = "template"
        }
    }

    TvNotices {
        id: notices
    }

    Connections {
        target: root.state
        function onPreviewReady() {
            previewSheet.open()
        }
        function onResultReady() {
            resultDialog.open()
        }
        function onNotice(text) {
            notices.show({ "text": text })
        }
        // A manager's PIN lends the permission for the one entry chosen.
        function onPermissionWanted(permission) {
            permissionCheck.active = true
            const check = permissionCheck.item as PermissionCheck
            check.requirePermission(root, permission).then(allowed => root.state.answerPermission(allowed))
        }
    }

    // Made the first time a PIN is needed.
    Loader {
        id: permissionCheck
        active: false
        sourceComponent: Component {
            PermissionCheck {}
        }
    }

    // At most 640 wide, centred, as tall as its content up to the full height.
    TvPopupSheet {
        id: previewSheet
        objectName: "importPreviewSheet"
        parent: Overlay.overlay
        width: Math.min(parent ? parent.width : 0, 640)
        x: ((parent ? parent.width : 0) - width) / 2
        closeTooltip: L10n.close
        builder: Component {
            ImportPreview {}
        }
        onFinished: value => {
            if (value === true)
                root.state.confirmImport()
            else
                root.state.cancelImport()
        }
    }

    // The sheet's body is made when it opens: it is given the state then.
    Binding {
        readonly property TvClosable frame: previewSheet.frame as TvClosable
        target: frame ? frame.body : null
        property: "state"
        value: root.state
        when: frame !== null && frame.body !== null
    }

    ImportProgressDialog {
        id: progressDialog
        parent: Overlay.overlay
        state: root.state
    }

    ImportResultDialog {
        id: resultDialog
        parent: Overlay.overlay
        state: root.state
    }
}
