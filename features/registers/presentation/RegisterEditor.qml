import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Registers
import Talvorin.Theme
import Talvorin.Widgets

// The body of the register editor: the name, the depot it sells from (or a new depot under
// its name), who may sell on it, save, and for an existing register its removal.
Item {
    id: root

    implicitWidth: 520
    implicitHeight: column.implicitHeight + 24

    // The register to edit, or empty for a new one.
    function start(registerId) {
        editor.registerId = registerId
        if (editor.isNew)
            nameField.input.forceActiveFocus()
    }

    RegisterEditorState {
        id: editor
        services: App.services
        onClosed: TvPopups.closePopup(root, true)
    }

    Keys.onReturnPressed: editor.save()
    Keys.onEnterPressed: editor.save()

    // The choices of the depot field: the store's depots, then a new one.
    readonly property var depotChoices: {
        const choices = []
        const depots = editor.depots
        for (let i = 0; i < depots.length; ++i)
            choices.push(depots[i])
        choices.push({
            "id": editor.newDepotMarker,
            "name": L10n.registerNewDepot,
            "isNew": true
        })
        return choices
    }

    TvFieldDialog {
        id: confirm
        parent: Overlay.overlay
        title: L10n.registerRemove
        maxWidth: 440
        // Built by the dialog's loader, in this file's context.
        // qmllint disable unqualified
        contentComponent: Component {
            TvText {
                horizontalAlignment: Text.AlignLeft
                text: L10n.registerRemoveBody
                textStyle: TvThemeX.text.bodyMedium
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
        }
        // qmllint enable unqualified
        TextActionButton {
            label: L10n.cancel
            onClicked: confirm.reject()
        }
        Button {
            id: confirmDelete
            objectName: "registerRemoveConfirm"
            implicitHeight: 44
            leftPadding: 20
            rightPadding: 20
            Accessible.name: L10n.delete_
            onClicked: confirm.accept()
            background: Rectangle {
                radius: 8
                color: TvThemeX.tv.danger
                opacity: confirmDelete.down ? 0.85 : 1
            }
            contentItem: TvText {
                text: L10n.delete_
                textStyle: TvThemeX.text.labelLarge
                weight: 600
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        onAccepted: editor.remove()
    }

    ColumnLayout {
        id: column
        x: 24
        width: root.width - 48
        spacing: 0

        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: editor.isNew ? L10n.registerAdd : L10n.registerEdit
            textStyle: TvThemeX.text.titleLarge
            weight: 600
            wrapMode: Text.Wrap
        }

        TvTextField {
            id: nameField
            objectName: "registerName"
            Layout.fillWidth: true
            Layout.topMargin: 20
            label: L10n.registerName
            textCapitalization: "sentences"
            textInputAction: "done"
            text: editor.name
            onEdited: text => editor.name = text
            onSubmitted: editor.save()
        }

        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            Layout.topMargin: 14
            Layout.bottomMargin: 6
            text: L10n.registerDepot
            textStyle: TvThemeX.text.labelLarge
        }
        ComboBox {
            id: depotBox
            objectName: "registerDepot"
            Layout.fillWidth: true
            implicitHeight: 48
            model: root.depotChoices
            textRole: "name"
            valueRole: "id"
            currentIndex: {
                for (let i = 0; i < root.depotChoices.length; ++i)
                    if (root.depotChoices[i].id === editor.depot)
                        return i
                return -1
            }
            displayText: currentIndex >= 0 ? root.depotChoices[currentIndex].name : ""
            font: TvThemeX.text.bodyLarge.font
            Accessible.name: L10n.registerDepot
            // As the form's other fields: filled, the chosen depot from the start of the line.
            background: Rectangle {
                radius: 8
                color: TvThemeX.controls.inputFill
                border.width: depotBox.activeFocus ? 1.5 : TvThemeX.controls.inputBorderWidth
                border.color: depotBox.activeFocus ? TvThemeX.colors.primary : TvThemeX.controls.inputBorder
            }
            contentItem: TvText {
                leftPadding: depotBox.mirrored ? depotBox.indicator.width + 8 : 16
                rightPadding: depotBox.mirrored ? 16 : depotBox.indicator.width + 8
                text: depotBox.displayText
                textStyle: TvThemeX.text.bodyLarge
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            onActivated: index => editor.depot = root.depotChoices[index].id

            // qmllint disable unqualified
            delegate: ItemDelegate {
                id: choice
                required property var modelData
                required property int index
                width: depotBox.width
                highlighted: depotBox.highlightedIndex === index
                contentItem: RowLayout {
                    spacing: 10
                    TvIcon {
                        name: choice.modelData.isNew === true ? "add" : "warehouse"
                        size: 20
                        color: choice.modelData.isNew === true ? TvThemeX.colors.primary : TvThemeX.tv.muted
                    }
                    TvText {
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        text: choice.modelData.name
                        textStyle: TvThemeX.text.bodyLarge
                        color: choice.modelData.isNew === true ? TvThemeX.colors.primary : TvThemeX.colors.onSurface
                        elide: Text.ElideRight
                    }
                }
            }
            // qmllint enable unqualified
            // Popups live in the window's overlay, outside the root view and its theme: this one
            // takes the direction, the Material theme and colours and the face itself.
            popup: Popup {
                y: depotBox.height
                width: depotBox.width
                implicitHeight: Math.min(contentItem.implicitHeight + 16, 320)
                padding: 8
                Material.theme: TvThemeX.dark ? Material.Dark : Material.Light
                Material.primary: TvThemeX.colors.primary
                Material.accent: TvThemeX.colors.primary
                Material.background: TvThemeX.colors.surface
                Material.foreground: TvThemeX.colors.onSurface
                font: TvThemeX.text.bodyMedium.font
                contentItem: ListView {
                    LayoutMirroring.enabled: L10n.rightToLeft
                    LayoutMirroring.childrenInherit: true
                    clip: true
                    implicitHeight: contentHeight
                    model: depotBox.popup.visible ? depotBox.delegateModel : null
                    currentIndex: depotBox.highlightedIndex
                }
                background: Rectangle {
                    radius: 8
                    color: TvThemeX.colors.surfaceContainerHigh
                    border.width: 1
                    border.color: TvThemeX.colors.outlineVariant
                }
            }
        }

        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            Layout.topMargin: 18
            text: L10n.registerEmployees
            textStyle: TvThemeX.text.titleSmall
            weight: 600
        }
        CheckRow {
            objectName: "registerEveryone"
            Layout.fillWidth: true
            text: L10n.registerEveryone
            checked: editor.everyone
            onToggled: editor.everyone = checked
        }
        Repeater {
            model: editor.everyone ? [] : editor.employees
            CheckRow {
                required property var modelData
                Layout.fillWidth: true
                Layout.leftMargin: 28
                text: modelData.name
                checked: modelData.ticked
                // qmllint disable unqualified
                onToggled: editor.setEmployee(modelData.id, checked)
                // qmllint enable unqualified
            }
        }

        TvBanner {
            objectName: "registerFailed"
            Layout.fillWidth: true
            Layout.topMargin: 12
            visible: editor.failed
            tone: TvBannerTone.error
            text: L10n.errorUnknown
        }

        TvPrimaryButton {
            objectName: "registerSave"
            Layout.fillWidth: true
            Layout.topMargin: 20
            label: L10n.save
            trailingIcon: "check"
            loading: editor.busy
            pressAction: editor.canSave ? () => editor.save() : null
        }
        TextActionButton {
            objectName: "registerRemove"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            visible: !editor.isNew
            label: L10n.delete_
            iconName: "delete_outline"
            danger: true
            onClicked: confirm.open()
        }
    }
}
