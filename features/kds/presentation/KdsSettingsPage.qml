pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Kds
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The kitchen display's settings: on or off, print too, and the preparation steps. Every change
// is the state's and is saved at once.
Item {
    id: root
    objectName: "kdsSettingsPage"

    property string page
    property string path
    property var arguments: ({})

    KdsSettingsPageState {
        id: settings
        services: App.services
    }

    // The step-name dialog: a new step (no id) or a renamed one.
    function askName(stepId, initial) {
        nameDialog.stepId = stepId
        nameField.text = initial
        nameDialog.open()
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
                text: L10n.kdsTitle
                textStyle: TvThemeX.text.titleLarge
                elide: Text.ElideRight
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: body.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: body
                x: 16
                width: Math.min(parent.width - 32, 720)
                spacing: 12

                TvCard {
                    Layout.fillWidth: true
                    implicitHeight: switches.implicitHeight + 16
                    ColumnLayout {
                        id: switches
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 8
                        spacing: 0
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            TvIcon {
                                name: "soup_kitchen"
                                color: TvThemeX.colors.primary
                            }
                            ColumnLayout {
                                // A base width, so the wrapped texts take their height from the
                                // width the row gives them.
                                Layout.fillWidth: true
                                Layout.preferredWidth: 100
                                spacing: 2
                                TvText {
                                    Layout.fillWidth: true
                                    text: L10n.kdsEnable
                                    textStyle: TvThemeX.text.titleSmall
                                    wrapMode: Text.Wrap
                                }
                                TvText {
                                    Layout.fillWidth: true
                                    text: L10n.kdsEnableHint
                                    textStyle: TvThemeX.text.bodySmall
                                    color: TvThemeX.tv.muted
                                    wrapMode: Text.Wrap
                                }
                            }
                            Switch {
                                objectName: "kdsEnableSwitch"
                                checked: settings.enabled
                                onToggled: settings.setEnabled(checked)
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            opacity: settings.enabled ? 1 : 0.5
                            TvIcon {
                                name: "print"
                                color: TvThemeX.colors.primary
                            }
                            TvText {
                                Layout.fillWidth: true
                                text: L10n.kdsPrintToo
                                textStyle: TvThemeX.text.titleSmall
                                wrapMode: Text.Wrap
                            }
                            Switch {
                                objectName: "kdsPrintTooSwitch"
                                enabled: settings.enabled
                                checked: settings.printToo
                                onToggled: settings.setPrintToo(checked)
                            }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    TvSectionTitle {
                        Layout.fillWidth: true
                        text: L10n.kdsSteps
                    }
                    Button {
                        objectName: "kdsStepAdd"
                        flat: true
                        icon.source: ""
                        font.capitalization: Font.MixedCase
                        text: "+  " + L10n.kdsStepAdd
                        onClicked: root.askName("", "")
                    }
                }
                TvText {
                    Layout.fillWidth: true
                    text: L10n.kdsStepsHint
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                }

                TvCard {
                    Layout.fillWidth: true
                    implicitHeight: stepList.implicitHeight + 16
                    ColumnLayout {
                        id: stepList
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 8
                        spacing: 4
                        Repeater {
                            model: settings.steps
                            delegate: RowLayout {
                                id: stepRow
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 4
                                Rectangle {
                                    implicitWidth: 32
                                    implicitHeight: 32
                                    radius: 16
                                    color: stepRow.modelData.last ? TvThemeX.tv.successSoft : TvThemeX.colors.secondaryContainer
                                    TvText {
                                        anchors.centerIn: parent
                                        text: stepRow.modelData.position
                                        weight: 700
                                        color: stepRow.modelData.last ? TvThemeX.tv.success : TvThemeX.colors.primary
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 60
                                    Layout.minimumWidth: 0
                                    spacing: 0
                                    TvText {
                                        Layout.fillWidth: true
                                        text: stepRow.modelData.name
                                        textStyle: TvThemeX.text.titleSmall
                                        elide: Text.ElideRight
                                    }
                                    RowLayout {
                                        Layout.fillWidth: true
                                        Layout.minimumWidth: 0
                                        spacing: 4
                                        TvIcon {
                                            name: stepRow.modelData.board ? "visibility" : "visibility_off"
                                            size: 16
                                            color: TvThemeX.tv.muted
                                        }
                                        TvText {
                                            Layout.fillWidth: true
                                            Layout.minimumWidth: 0
                                            elide: Text.ElideRight
                                            text: L10n.kdsStepBoard
                                            textStyle: TvThemeX.text.bodySmall
                                            color: TvThemeX.tv.muted
                                        }
                                        Switch {
                                            scale: 0.8
                                            checked: stepRow.modelData.board
                                            onToggled: settings.setBoard(stepRow.modelData.id, checked)
                                        }
                                    }
                                }
                                ToolButton {
                                    implicitWidth: 36
                                    icon.source: ""
                                    ToolTip.visible: hovered
                                    ToolTip.text: L10n.edit
                                    contentItem: TvIcon {
                                        name: "edit"
                                        color: TvThemeX.colors.onSurfaceVariant
                                    }
                                    onClicked: root.askName(stepRow.modelData.id, stepRow.modelData.name)
                                }
                                ToolButton {
                                    implicitWidth: 36
                                    enabled: settings.canDelete
                                    icon.source: ""
                                    ToolTip.visible: hovered
                                    ToolTip.text: L10n.delete_
                                    contentItem: TvIcon {
                                        name: "delete_outline"
                                        color: parent.enabled ? TvThemeX.tv.danger : TvThemeX.tv.faint
                                    }
                                    onClicked: settings.deleteStep(stepRow.modelData.id)
                                }
                                // The order: one place up or down.
                                ToolButton {
                                    implicitWidth: 36
                                    enabled: stepRow.modelData.position > 1
                                    icon.source: ""
                                    contentItem: TvIcon {
                                        name: "arrow_upward"
                                        color: parent.enabled ? TvThemeX.colors.onSurfaceVariant : TvThemeX.tv.faint
                                    }
                                    onClicked: settings.moveStep(stepRow.modelData.position - 1, stepRow.modelData.position - 2)
                                }
                                ToolButton {
                                    implicitWidth: 36
                                    enabled: !stepRow.modelData.last
                                    icon.source: ""
                                    contentItem: TvIcon {
                                        name: "arrow_downward"
                                        color: parent.enabled ? TvThemeX.colors.onSurfaceVariant : TvThemeX.tv.faint
                                    }
                                    onClicked: settings.moveStep(stepRow.modelData.position - 1, stepRow.modelData.position + 1)
                                }
                            }
                        }
                    }
                }

                Button {
                    Layout.fillWidth: true
                    objectName: "kdsOpen"
                    enabled: settings.enabled
                    icon.source: ""
                    font.capitalization: Font.MixedCase
                    Material.background: TvThemeX.colors.secondaryContainer
                    Material.foreground: TvThemeX.colors.onSecondaryContainer
                    text: L10n.kdsOpen
                    onClicked: App.router.push(settings.kitchenLocation)
                }
            }
        }
    }

    Dialog {
        id: nameDialog
        objectName: "kdsStepNameDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        width: Math.min(400, (parent ? parent.width : 400) - 32)
        title: L10n.kdsStepName
        property string stepId
        function confirm() {
            if (stepId === "")
                settings.addStep(nameField.text)
            else
                settings.renameStep(stepId, nameField.text)
            close()
        }
        onOpened: nameField.forceActiveFocus()
        TextField {
            id: nameField
            objectName: "kdsStepNameField"
            width: parent ? parent.width : 300
            maximumLength: 30
            LayoutMirroring.enabled: L10n.rightToLeft
            onAccepted: nameDialog.confirm()
        }
        footer: RowLayout {
            LayoutMirroring.enabled: L10n.rightToLeft
            LayoutMirroring.childrenInherit: true
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            Button {
                flat: true
                text: L10n.cancel
                onClicked: nameDialog.close()
            }
            Button {
                Layout.rightMargin: 16
                Layout.bottomMargin: 8
                highlighted: true
                text: L10n.save
                onClicked: nameDialog.confirm()
            }
        }
    }
}
