import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The body of the employee dialog: name, phone, PIN, role and permissions. It stays open while
// the save or removal runs and closes once it is stored (TvPopups.closePopup with true); a
// refusal (a PIN already used) shows in the dialog with everything typed. Cancel closes it with
// nothing.
Item {
    id: root
    objectName: "employeeDialog"

    property bool permissionsOpen: false

    // The employee to edit, or empty for a new one.
    function start(employeeId) {
        dialog.employeeId = employeeId
        if (dialog.isNew)
            nameField.input.forceActiveFocus()
    }

    implicitWidth: 520
    implicitHeight: column.implicitHeight + 24

    function save() {
        dialog.save()
    }

    EmployeeDialogState {
        id: dialog
        services: App.services
        onStored: TvPopups.closePopup(root, true)
    }

    Keys.onReturnPressed: root.save()
    Keys.onEnterPressed: root.save()

    ColumnLayout {
        id: column
        x: 24
        width: root.width - 48
        spacing: 0

        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: dialog.isNew ? L10n.addSeller : L10n.bulkEdit
            textStyle: TvThemeX.text.titleLarge
            weight: 600
            wrapMode: Text.Wrap
        }

        TvTextField {
            id: nameField
            objectName: "employeeName"
            Layout.fillWidth: true
            Layout.topMargin: 20
            label: L10n.fullNameLabel
            textCapitalization: "words"
            text: dialog.name
            onEdited: text => dialog.name = text
            onSubmitted: root.save()
        }
        TvTextField {
            objectName: "employeePhone"
            Layout.fillWidth: true
            Layout.topMargin: 14
            label: L10n.loginByPhone + " (" + L10n.optional + ")"
            icon: "phone"
            keyboardType: "phone"
            text: dialog.phone
            onEdited: text => dialog.phone = text
            onSubmitted: root.save()
        }
        TvTextField {
            objectName: "employeePin"
            Layout.fillWidth: true
            Layout.topMargin: 14
            label: L10n.pinLabel
            icon: "dialpad"
            obscureText: true
            input.passwordCharacter: "•"
            textDirection: "ltr"
            textInputAction: "done"
            // Digits only, four at most.
            inputFormatter: (previous, next) => next.replace(/[^0-9]/g, "").slice(0, 4)
            text: dialog.pin
            onEdited: text => dialog.pin = text
            onSubmitted: root.save()
            // Built by the field's loader, in this file's context.
            // qmllint disable unqualified
            below: Component {
                TvText {
                    horizontalAlignment: Text.AlignLeft
                    topPadding: 4
                    leftPadding: 12
                    rightPadding: 12
                    text: dialog.hasPin ? L10n.pinKeepHint : L10n.pinHint
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                }
            }
            // qmllint enable unqualified
        }

        TvBanner {
            objectName: "ownerBanner"
            Layout.fillWidth: true
            Layout.topMargin: 18
            visible: dialog.isOwner
            tone: TvBannerTone.info
            text: L10n.ownerProtected
        }

        RoleSegments {
            objectName: "employeeRole"
            Layout.fillWidth: true
            Layout.topMargin: 18
            visible: !dialog.isOwner
            value: dialog.role
            choices: [{
                    "value": "cashier",
                    "label": L10n.roleCashier
                }, {
                    "value": "manager",
                    "label": L10n.roleManager
                }]
            onChosen: value => dialog.role = value
        }
        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: !dialog.isOwner
            text: dialog.role === "manager" ? L10n.roleManagerHint : L10n.roleCashierHint
            textStyle: TvThemeX.text.bodySmall
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
        }

        // The permissions, folded.
        AbstractButton {
            id: fold
            objectName: "permissionsFold"
            Layout.fillWidth: true
            Layout.topMargin: 12
            visible: !dialog.isOwner
            implicitHeight: 56
            focusPolicy: Qt.StrongFocus
            Accessible.name: L10n.permissionsTitle
            onClicked: root.permissionsOpen = !root.permissionsOpen
            Keys.onReturnPressed: clicked()
            background: Rectangle {
                radius: 8
                color: fold.visualFocus || fold.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.08) : "transparent"
            }
            contentItem: RowLayout {
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    TvText {
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        text: L10n.permissionsTitle
                        textStyle: TvThemeX.text.titleSmall
                        weight: 600
                    }
                    TvText {
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        text: L10n.messages.permissionsCount(dialog.permissions.length, dialog.allPermissions.length)
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.muted
                    }
                }
                TvIcon {
                    name: root.permissionsOpen ? "expand_less" : "expand_more"
                    size: 24
                    color: TvThemeX.colors.onSurfaceVariant
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            visible: !dialog.isOwner && root.permissionsOpen
            spacing: 0
            Repeater {
                model: dialog.allPermissions
                CheckRow {
                    required property string modelData
                    Layout.fillWidth: true
                    topPadding: 6
                    bottomPadding: 6
                    // qmllint disable unqualified
                    text: L10n.messages.text(dialog.permissionLabelKey(modelData))
                    checked: dialog.permissions.indexOf(modelData) >= 0
                    onToggled: dialog.toggle(modelData, checked)
                    // qmllint enable unqualified
                }
            }
        }

        TvBanner {
            objectName: "employeeProblem"
            Layout.fillWidth: true
            Layout.topMargin: 18
            visible: dialog.problem.length > 0
            tone: TvBannerTone.error
            text: L10n.messages.text(dialog.problem)
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 20
            spacing: 8
            TextActionButton {
                objectName: "employeeRemove"
                visible: !dialog.isNew && !dialog.isOwner
                enabled: !dialog.busy
                label: L10n.delete_
                danger: true
                onClicked: dialog.remove()
            }
            Item {
                Layout.fillWidth: true
            }
            TextActionButton {
                label: L10n.cancel
                onClicked: TvPopups.closePopup(root, undefined)
            }
            TvPrimaryButton {
                objectName: "employeeSave"
                Layout.preferredWidth: Math.max(140, implicitWidth)
                label: L10n.save
                loading: dialog.busy
                pressAction: () => root.save()
            }
        }
    }
}
