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

// One preparation station: its name, its printer and the categories it prepares. Every change
// is the state's and is written at once; a station that is gone leaves only the back button.
Item {
    id: root
    objectName: "stationPage"

    property string page
    property string path
    property var arguments: ({})

    StationPageState {
        id: station
        services: App.services
        language: L10n.localeCode
        stationId: root.arguments && root.arguments.stationId ? root.arguments.stationId : ""
        onPermissionWanted: permission => {
            permissionCheck.active = true
            const check = permissionCheck.item as PermissionCheck
            check.requirePermission(root, permission).then(allowed => station.answerPermission(allowed))
        }
        onNotice: notice => notices.show(notice)
        onBackWanted: App.router.pop()
    }

    Loader {
        id: permissionCheck
        active: false
        sourceComponent: Component {
            PermissionCheck {}
        }
    }

    TvNotices {
        id: notices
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
            Layout.rightMargin: 8
            ToolButton {
                objectName: "stationBack"
                icon.source: ""
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
                    color: TvThemeX.colors.onSurface
                }
                onClicked: App.router.pop()
            }
            TvText {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: station.name
                textStyle: TvThemeX.text.titleLarge
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "stationDelete"
                visible: station.found
                icon.source: ""
                ToolTip.visible: hovered
                ToolTip.text: L10n.delete_
                Accessible.name: L10n.delete_
                contentItem: TvIcon {
                    name: "delete"
                    color: TvThemeX.tv.danger
                }
                onClicked: station.remove()
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: station.found
            contentWidth: width
            contentHeight: body.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: body
                x: Math.max(16, (parent.width - width) / 2)
                width: Math.min(parent.width - 32, 720)
                spacing: 12

                TvTextField {
                    id: nameField
                    objectName: "stationNameField"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    label: L10n.stationName
                    hint: L10n.stationNameHint
                    textCapitalization: "sentences"
                    textInputAction: "done"
                    Component.onCompleted: nameField.text = station.name
                    onEdited: text => station.editName(text)
                }
                Connections {
                    target: nameField.input
                    function onEditingFinished() {
                        station.commitName()
                    }
                }
                // The station read after the page opened (a link followed at start-up).
                Connections {
                    target: station
                    function onChanged() {
                        if (nameField.text === "" && !nameField.input.activeFocus)
                            nameField.text = station.name
                    }
                }

                TvSectionTitle {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: L10n.stationPrinter
                }
                TvCard {
                    Layout.fillWidth: true
                    implicitHeight: printerRow.implicitHeight
                    SettingsTile {
                        id: printerRow
                        objectName: "stationPrinterRow"
                        width: parent.width
                        iconName: "print"
                        title: station.printerText
                        onTapped: App.router.push(station.printerRoute, station.name)
                    }
                }

                TvSectionTitle {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: L10n.stationCategories
                }
                TvText {
                    Layout.fillWidth: true
                    Layout.leftMargin: 4
                    Layout.rightMargin: 4
                    text: L10n.stationCategoriesHint
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: station.chips
                        ChoiceChip {
                            id: chip
                            required property var modelData
                            objectName: "stationCategory_" + chip.modelData.id
                            label: chip.modelData.label
                            selected: chip.modelData.selected
                            onClicked: station.toggleCategory(chip.modelData.id)
                        }
                    }
                }
                TvText {
                    objectName: "stationGetsAll"
                    Layout.fillWidth: true
                    Layout.leftMargin: 4
                    Layout.rightMargin: 4
                    visible: station.noCategories
                    text: L10n.kitchenRoutesAll
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
