import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Registers
import Talvorin.Theme
import Talvorin.Widgets

// The shop's registers: the switch of the multi-register mode and, while it is on, the
// registers, each opened in the register editor.
Item {
    id: root
    objectName: "registersPage"

    property string page
    property string path
    property var arguments: ({})

    // The register the next editor edits; empty for a new one.
    property string editing

    RegistersPageState {
        id: registers
        services: App.services
    }

    function showRegisterEditor(registerId) {
        root.editing = registerId
        return TvPopups.showTvPopup(root, editorComponent)
    }

    // Built by the popup's loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: editorComponent
        RegisterEditor {
            Component.onCompleted: start(root.editing)
        }
    }
    // qmllint enable unqualified

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 120
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(760, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 0

            PageHeader {
                Layout.fillWidth: true
                title: L10n.registersTitle
            }

            TvCard {
                Layout.fillWidth: true
                Layout.topMargin: 16
                implicitHeight: switchRow.implicitHeight + 32

                RowLayout {
                    id: switchRow
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 14
                    TvIconTile {
                        Layout.alignment: Qt.AlignTop
                        icon: "storefront"
                        size: 40
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        TvText {
                            horizontalAlignment: Text.AlignLeft
                            Layout.fillWidth: true
                            text: L10n.registersEnable
                            textStyle: TvThemeX.text.titleSmall
                            weight: 600
                            wrapMode: Text.Wrap
                        }
                        TvText {
                            horizontalAlignment: Text.AlignLeft
                            Layout.fillWidth: true
                            text: L10n.registersEnableHint
                            textStyle: TvThemeX.text.bodySmall
                            color: TvThemeX.tv.muted
                            wrapMode: Text.Wrap
                        }
                    }
                    Switch {
                        objectName: "registersEnable"
                        Layout.alignment: Qt.AlignVCenter
                        checked: registers.enabled
                        Accessible.name: L10n.registersEnable
                        onToggled: registers.setEnabled(checked)
                    }
                }
            }

            TvSectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: registers.enabled
                text: L10n.registersList
            }
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.leftMargin: 4
                visible: registers.enabled && registers.rows.length === 0
                text: L10n.registerEmpty
                textStyle: TvThemeX.text.bodyMedium
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
            Repeater {
                model: registers.enabled ? registers.rows : []
                TvCard {
                    id: card
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    implicitHeight: 72

                    ItemDelegate {
                        id: rowButton
                        objectName: "registerRow"
                        anchors.fill: parent
                        leftPadding: 16
                        rightPadding: 16
                        Accessible.name: card.modelData.name
                        // qmllint disable unqualified
                        onClicked: root.showRegisterEditor(card.modelData.id)
                        // qmllint enable unqualified
                        background: Rectangle {
                            radius: 12
                            color: rowButton.hovered || rowButton.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
                        }
                        contentItem: RowLayout {
                            spacing: 14
                            TvIconTile {
                                icon: "point_of_sale"
                                size: 40
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                TvText {
                                    horizontalAlignment: Text.AlignLeft
                                    Layout.fillWidth: true
                                    text: card.modelData.name
                                    textStyle: TvThemeX.text.titleSmall
                                    weight: 600
                                    elide: Text.ElideRight
                                }
                                TvText {
                                    horizontalAlignment: Text.AlignLeft
                                    Layout.fillWidth: true
                                    // Laid out in the language's direction even when a name in another script comes first.
                                    text: (L10n.rightToLeft ? "\u200F" : "") + (card.modelData.depotName.length > 0 ? card.modelData.depotName : "—") + "  ·  "
                                          + (card.modelData.everyone ? L10n.registerEveryone
                                             : L10n.messages.registerEmployeesCount(card.modelData.employeeCount))
                                    textStyle: TvThemeX.text.bodySmall
                                    color: TvThemeX.tv.muted
                                    elide: Text.ElideRight
                                }
                            }
                            TvIcon {
                                name: L10n.rightToLeft ? "chevron_left" : "chevron_right"
                                size: 22
                                color: TvThemeX.tv.faint
                            }
                        }
                    }
                }
            }
        }
    }

    // Adds a register.
    Button {
        id: addButton
        objectName: "registerAdd"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        visible: registers.enabled
        implicitHeight: 56
        leftPadding: 18
        rightPadding: 22
        Accessible.name: L10n.registerAdd
        onClicked: root.showRegisterEditor("")
        background: Rectangle {
            radius: 16
            color: addButton.hovered ? Qt.darker(TvThemeX.colors.primaryContainer, 1.04) : TvThemeX.colors.primaryContainer
            border.width: 1
            border.color: TvThemeX.colors.outlineVariant
        }
        contentItem: RowLayout {
            spacing: 10
            TvIcon {
                name: "add"
                size: 24
                color: TvThemeX.colors.onPrimaryContainer
            }
            TvText {
                horizontalAlignment: Text.AlignLeft
                text: L10n.registerAdd
                textStyle: TvThemeX.text.labelLarge
                weight: 600
                color: TvThemeX.colors.onPrimaryContainer
            }
        }
    }
}
