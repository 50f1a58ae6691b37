pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The store's tables: runs of new tables, a table renamed or given another area, a table
// removed. Every change asks the settings permission before its dialog opens.
Item {
    id: root
    objectName: "tablesSetupPage"

    property string page
    property string path
    property var arguments: ({})
    property bool shown: true
    Component.onDestruction: root.shown = false

    TablesSetupState {
        id: setup
        services: App.services
        language: L10n.localeCode
        onNotice: notice => notices.show(notice)
    }
    TvNotices {
        id: notices
    }
    PermissionCheck {
        id: check
    }

    property var editing: ({})

    function guarded(action) {
        check.requirePermission(root, "settings").then(allowed => {
            if (allowed && root.shown)
                action()
        })
    }
    function add() {
        root.guarded(() => {
            countField.text = "6"
            prefixField.text = "T"
            areaField.text = ""
            addDialog.open()
        })
    }
    function edit(table) {
        root.guarded(() => {
            root.editing = table
            nameField.text = table.name
            editAreaField.text = table.area
            editDialog.open()
        })
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Layout.leftMargin: 8
            Layout.rightMargin: 16
            ToolButton {
                icon.source: ""
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
                    color: TvThemeX.colors.onSurface
                }
                onClicked: App.router.pop()
            }
            TvText {
                Layout.fillWidth: true
                text: L10n.tablesSetup
                textStyle: TvThemeX.text.titleLarge
                elide: Text.ElideRight
            }
        }

        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: setup.tables
            // Room under the last row for the add button (a footer fails in a bound file on Qt 6.4).
            bottomMargin: 96
            delegate: TvPressable {
                id: row
                required property var modelData
                objectName: "setupTable"
                x: 16
                width: list.width - 32
                implicitHeight: 64
                tapAction: () => root.edit(row.modelData)
                TvCard {
                    width: row.width
                    height: row.implicitHeight
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 12
                        TvIcon {
                            name: "table_restaurant"
                            color: TvThemeX.colors.primary
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            TvText {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: row.modelData.name
                                textStyle: TvThemeX.text.titleMedium
                                elide: Text.ElideRight
                            }
                            TvText {
                                Layout.fillWidth: true
                                visible: row.modelData.area !== ""
                                textFormat: Text.PlainText
                                text: row.modelData.area
                                textStyle: TvThemeX.text.bodySmall
                                color: TvThemeX.tv.muted
                                elide: Text.ElideRight
                            }
                        }
                        TvIcon {
                            name: "edit"
                            size: 20
                            color: TvThemeX.tv.muted
                        }
                    }
                }
            }
        }
    }

    Button {
        objectName: "tablesSetupAdd"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: 56
        highlighted: true
        font.capitalization: Font.MixedCase
        text: "+  " + L10n.tablesAdd
        onClicked: root.add()
    }

    Dialog {
        id: addDialog
        objectName: "tablesAddDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, root.width - 32)
        modal: true
        title: L10n.tablesAdd
        property bool saved: false
        onAboutToShow: saved = false
        onClosed: {
            if (saved)
                setup.add(countField.text, prefixField.text, areaField.text)
        }
        ColumnLayout {
            anchors.fill: parent
            spacing: 12
            TvTextField {
                id: countField
                Layout.fillWidth: true
                label: L10n.tablesCount
                keyboardType: "number"
            }
            TvTextField {
                id: prefixField
                Layout.fillWidth: true
                label: L10n.tablesPrefix
                hint: L10n.tablesPrefixHint
            }
            TvTextField {
                id: areaField
                Layout.fillWidth: true
                label: L10n.tableArea + " (" + L10n.optional + ")"
                hint: L10n.tableAreaHint
            }
        }
        footer: RowLayout {
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            Button {
                flat: true
                font.capitalization: Font.MixedCase
                text: L10n.cancel
                onClicked: addDialog.close()
            }
            Button {
                objectName: "tablesAddSave"
                Layout.rightMargin: 16
                highlighted: true
                font.capitalization: Font.MixedCase
                text: L10n.save
                onClicked: {
                    addDialog.saved = true
                    addDialog.close()
                }
            }
        }
    }

    Dialog {
        id: editDialog
        objectName: "tableEditDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, root.width - 32)
        modal: true
        title: root.editing.name || ""
        property string answer: ""
        onAboutToShow: answer = ""
        onClosed: {
            if (answer === "save")
                setup.save(root.editing.id, nameField.text, editAreaField.text)
            else if (answer === "delete")
                setup.remove(root.editing.id)
        }
        ColumnLayout {
            anchors.fill: parent
            spacing: 12
            TvTextField {
                id: nameField
                Layout.fillWidth: true
                label: L10n.name
            }
            TvTextField {
                id: editAreaField
                Layout.fillWidth: true
                label: L10n.tableArea + " (" + L10n.optional + ")"
                hint: L10n.tableAreaHint
            }
        }
        footer: RowLayout {
            spacing: 8
            Button {
                objectName: "tableDelete"
                Layout.leftMargin: 16
                flat: true
                font.capitalization: Font.MixedCase
                Material.foreground: TvThemeX.tv.danger
                text: L10n.delete_
                onClicked: {
                    editDialog.answer = "delete"
                    editDialog.close()
                }
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                flat: true
                font.capitalization: Font.MixedCase
                text: L10n.cancel
                onClicked: editDialog.close()
            }
            Button {
                objectName: "tableSave"
                Layout.rightMargin: 16
                highlighted: true
                font.capitalization: Font.MixedCase
                text: L10n.save
                onClicked: {
                    editDialog.answer = "save"
                    editDialog.close()
                }
            }
        }
    }
}
