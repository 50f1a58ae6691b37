import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The shop's employees and the PIN lock: who works here (a tap edits, the button adds), when
// the till asks for a PIN, after how many idle minutes, and a button that locks at once.
Item {
    id: root
    objectName: "employeesPage"

    property string page
    property string path
    property var arguments: ({})

    // The employee the next dialog edits; empty for a new one.
    property string editing

    EmployeesPageState {
        id: employees
        services: App.services
    }

    // The dialog stores the employee itself; the list follows.
    function edit(employeeId) {
        root.editing = employeeId
        TvPopups.showTvPopup(root, dialogComponent)
    }

    function chooseMode(mode) {
        if (!employees.setMode(mode))
            TvMessenger.problem(L10n.setOwnerPinFirst)
    }

    // Built by the popup's loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: dialogComponent
        EmployeeDialog {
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
                title: L10n.sellersTitle
            }

            TvCard {
                Layout.fillWidth: true
                Layout.topMargin: 16
                implicitHeight: rows.implicitHeight

                ColumnLayout {
                    id: rows
                    width: parent.width
                    spacing: 0
                    Repeater {
                        model: employees.rows
                        ColumnLayout {
                            id: row
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            spacing: 0
                            Rectangle {
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                visible: row.index > 0
                                implicitHeight: 1
                                color: TvThemeX.tv.line
                            }
                            ItemDelegate {
                                id: rowButton
                                objectName: "employeeRow"
                                Layout.fillWidth: true
                                implicitHeight: 68
                                leftPadding: 16
                                rightPadding: 16
                                Accessible.name: row.modelData.name
                                // qmllint disable unqualified
                                onClicked: root.edit(row.modelData.id)
                                // qmllint enable unqualified
                                background: Rectangle {
                                    color: rowButton.hovered || rowButton.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
                                    radius: 12
                                }
                                contentItem: RowLayout {
                                    spacing: 14
                                    TvIconTile {
                                        icon: row.modelData.role === "owner" ? "workspace_premium" : "person"
                                        size: 40
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        TvText {
                                            horizontalAlignment: Text.AlignLeft
                                            Layout.fillWidth: true
                                            text: row.modelData.name
                                            textStyle: TvThemeX.text.titleSmall
                                            weight: 600
                                            elide: Text.ElideRight
                                        }
                                        TvText {
                                            horizontalAlignment: Text.AlignLeft
                                            Layout.fillWidth: true
                                            text: (row.modelData.role === "owner" ? L10n.roleOwner
                                                 : row.modelData.role === "manager" ? L10n.roleManager : L10n.roleCashier)
                                                  + "  ·  " + (row.modelData.hasPin ? L10n.pinSet : L10n.pinNotSet)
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

            TvSectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 24
                text: L10n.pinModeTitle
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8
                Repeater {
                    model: [{
                            "mode": "never",
                            "label": L10n.pinModeNever
                        }, {
                            "mode": "afterSale",
                            "label": L10n.pinModeAfterSale
                        }, {
                            "mode": "afterMinutes",
                            "label": L10n.pinModeAfterMinutes
                        }]
                    ChoiceChip {
                        required property var modelData
                        objectName: "pinMode_" + modelData.mode
                        label: modelData.label
                        // qmllint disable unqualified
                        selected: employees.mode === modelData.mode
                        onClicked: root.chooseMode(modelData.mode)
                        // qmllint enable unqualified
                    }
                }
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 10
                spacing: 8
                visible: employees.mode === "afterMinutes"
                Repeater {
                    model: [1, 5, 15, 30]
                    ChoiceChip {
                        required property int modelData
                        objectName: "pinMinutes_" + modelData
                        label: L10n.messages.minutesCount(modelData)
                        // qmllint disable unqualified
                        selected: employees.minutes === modelData
                        onClicked: employees.setMinutes(modelData)
                        // qmllint enable unqualified
                    }
                }
            }
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                Layout.topMargin: 10
                text: L10n.pinModeHint
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
            Button {
                id: lockButton
                objectName: "lockNow"
                Layout.topMargin: 16
                visible: employees.mode !== "never"
                flat: true
                implicitHeight: 48
                leftPadding: 16
                rightPadding: 20
                Accessible.name: L10n.lockNow
                onClicked: employees.lockNow()
                background: Rectangle {
                    radius: 8
                    color: lockButton.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
                    border.width: 1
                    border.color: TvThemeX.controls.outlinedButtonBorder
                }
                contentItem: RowLayout {
                    spacing: 8
                    TvIcon {
                        name: "lock"
                        size: 20
                        color: TvThemeX.colors.primary
                    }
                    TvText {
                        horizontalAlignment: Text.AlignLeft
                        text: L10n.lockNow
                        textStyle: TvThemeX.text.labelLarge
                        weight: 600
                        color: TvThemeX.colors.primary
                    }
                }
            }
        }
    }

    // Adds an employee.
    Button {
        id: addButton
        objectName: "addSeller"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        implicitHeight: 56
        leftPadding: 18
        rightPadding: 22
        Accessible.name: L10n.addSeller
        onClicked: root.edit("")
        background: Rectangle {
            radius: 16
            color: addButton.hovered ? Qt.darker(TvThemeX.colors.primaryContainer, 1.04) : TvThemeX.colors.primaryContainer
            border.width: 1
            border.color: TvThemeX.colors.outlineVariant
        }
        contentItem: RowLayout {
            spacing: 10
            TvIcon {
                name: "person_add"
                size: 24
                color: TvThemeX.colors.onPrimaryContainer
            }
            TvText {
                horizontalAlignment: Text.AlignLeft
                text: L10n.addSeller
                textStyle: TvThemeX.text.labelLarge
                weight: 600
                color: TvThemeX.colors.onPrimaryContainer
            }
        }
    }
}
