pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Suppliers
import Talvorin.Theme
import Talvorin.Widgets

// The body of the supplier picker: a search field, a tile that makes a new supplier from the
// supplier form (its name starting as the search text), then the suppliers found, by name. It
// closes with the supplier chosen or made ({id, name, phone}). It shows no debts.
Item {
    id: root
    objectName: "supplierPickerSheet"

    // The list is only as tall as its rows, up to what the window leaves.
    readonly property real room: TvPopups.tvRoomAboveKeyboard(root)
    readonly property real listRoom: Math.max(160, root.room * 0.86 - header.implicitHeight - 80)

    implicitWidth: 520
    implicitHeight: column.implicitHeight + 16

    SupplierPickerState {
        id: picker
        services: App.services
        onPicked: supplier => TvPopups.closePopup(root, supplier)
    }
    Component.onDestruction: picker.onScreen = false

    function createSupplier() {
        if (picker.busy)
            return;
        editor.editSupplierDialog(root, picker.canDebt, null, picker.query).then(input => {
            if (input)
                picker.createFromForm(input);
        });
    }

    ColumnLayout {
        id: column
        x: 16
        width: root.width - 32
        spacing: 4

        ColumnLayout {
            id: header
            Layout.fillWidth: true
            spacing: 8
            TvTextField {
                id: search
                objectName: "supplierSearch"
                Layout.fillWidth: true
                hint: L10n.searchSupplier
                icon: "search"
                onEdited: text => picker.query = text
                Component.onCompleted: search.input.forceActiveFocus()
            }
            TvBanner {
                Layout.fillWidth: true
                visible: picker.error.length > 0
                text: picker.error
                tone: TvBannerTone.error
            }
            ItemDelegate {
                id: newTile
                objectName: "newSupplierTile"
                Layout.fillWidth: true
                implicitHeight: Math.max(56, implicitContentHeight + topPadding + bottomPadding)
                enabled: !picker.busy
                onClicked: root.createSupplier()
                Keys.onReturnPressed: root.createSupplier()
                Keys.onEnterPressed: root.createSupplier()
                contentItem: RowLayout {
                    spacing: 16
                    TvIcon {
                        name: "add_business"
                        color: TvThemeX.colors.primary
                    }
                    TvText {
                        Layout.fillWidth: true
                        text: L10n.newSupplier
                        color: TvThemeX.colors.primary
                        weight: 600
                        elide: Text.ElideRight
                    }
                    TvSpinner {
                        visible: picker.busy
                        implicitWidth: 20
                        implicitHeight: 20
                        strokeWidth: 2
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: TvThemeX.tv.line
            }
        }
        ListView {
            id: list
            objectName: "supplierList"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, root.listRoom)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            enabled: !picker.busy
            model: picker.rows
            delegate: ItemDelegate {
                id: row
                required property var modelData
                objectName: "supplierRow"
                width: ListView.view.width
                // One height for rows with and without a phone: big, even targets.
                implicitHeight: Math.max(60, implicitContentHeight + topPadding + bottomPadding)
                onClicked: picker.select(modelData.id)
                Keys.onReturnPressed: picker.select(modelData.id)
                Keys.onEnterPressed: picker.select(modelData.id)
                contentItem: RowLayout {
                    spacing: 16
                    TvIcon {
                        name: "local_shipping"
                        color: TvThemeX.colors.onSurfaceVariant
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        TvText {
                            Layout.fillWidth: true
                            text: row.modelData.name
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            weight: 600
                        }
                        TvText {
                            Layout.fillWidth: true
                            visible: row.modelData.phone.length > 0
                            text: row.modelData.phone
                            textStyle: TvThemeX.text.bodySmall
                            color: TvThemeX.tv.muted
                            horizontalAlignment: L10n.rightToLeft ? Text.AlignRight : Text.AlignLeft
                            LayoutMirroring.enabled: false
                        }
                    }
                }
            }
        }
    }

    SupplierEditor {
        id: editor
    }
}
