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

// Café mode and its till switches, the ways to the tables and the kitchen display, the main
// printer and the preparation stations. Every change is the state's and is written at once.
Item {
    id: root
    objectName: "restaurantSettingsPage"

    property string page
    property string path
    property var arguments: ({})

    RestaurantSettingsState {
        id: settings
        services: App.services
        language: L10n.localeCode
        onPermissionWanted: permission => {
            permissionCheck.active = true
            const check = permissionCheck.item as PermissionCheck
            check.requirePermission(root, permission).then(allowed => settings.answerPermission(allowed))
        }
        onNotice: notice => notices.show(notice)
        onOpenWanted: location => App.router.push(location)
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
                text: L10n.restaurantTitle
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
                x: Math.max(16, (parent.width - width) / 2)
                width: Math.min(parent.width - 32, 720)
                spacing: 12

                TvCard {
                    Layout.fillWidth: true
                    implicitHeight: switches.implicitHeight + 8
                    ColumnLayout {
                        id: switches
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 4
                        spacing: 0
                        SettingSwitchRow {
                            objectName: "cafeModeSwitch"
                            Layout.fillWidth: true
                            iconName: "restaurant"
                            title: L10n.cafeMode
                            subtitle: L10n.cafeModeHint
                            on: settings.cafeMode
                            onSwitched: settings.toggleCafeMode()
                        }
                        SettingSwitchRow {
                            objectName: "skipThanksSwitch"
                            Layout.fillWidth: true
                            iconName: "fast_forward"
                            title: L10n.skipThanks
                            subtitle: L10n.skipThanksHint
                            on: settings.skipThanks
                            onSwitched: settings.toggleSkipThanks()
                        }
                        SettingSwitchRow {
                            objectName: "parkTicketsSwitch"
                            Layout.fillWidth: true
                            iconName: "pause_circle"
                            title: L10n.parkSetting
                            subtitle: L10n.parkSettingHint
                            on: settings.parkTickets
                            onSwitched: settings.toggleParkTickets()
                        }
                    }
                }

                TvCard {
                    Layout.fillWidth: true
                    implicitHeight: links.implicitHeight
                    ColumnLayout {
                        id: links
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: 0
                        SettingsTile {
                            objectName: "tablesSetupRow"
                            Layout.fillWidth: true
                            iconName: "table_restaurant"
                            title: L10n.tablesSetup
                            onTapped: App.router.push(settings.tablesSetupRoute)
                        }
                        SettingsTile {
                            objectName: "kdsRow"
                            Layout.fillWidth: true
                            divided: true
                            iconName: "soup_kitchen"
                            title: L10n.kdsTitle
                            subtitle: settings.kdsText
                            onTapped: App.router.push(settings.kdsRoute)
                        }
                    }
                }

                TvSectionTitle {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: L10n.mainPrinter
                }
                TvCard {
                    Layout.fillWidth: true
                    implicitHeight: mainPrinterRow.implicitHeight
                    SettingsTile {
                        id: mainPrinterRow
                        objectName: "mainPrinterRow"
                        width: parent.width
                        iconName: "receipt_long"
                        title: L10n.mainPrinter
                        subtitle: settings.mainPrinterText
                        onTapped: App.router.push(settings.mainPrinterRoute)
                    }
                }
                TvText {
                    Layout.fillWidth: true
                    Layout.leftMargin: 4
                    Layout.rightMargin: 4
                    text: L10n.mainPrinterHint
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    spacing: 8
                    TvSectionTitle {
                        Layout.fillWidth: true
                        text: L10n.stationsTitle
                    }
                    Button {
                        objectName: "stationAddButton"
                        flat: true
                        font.capitalization: Font.MixedCase
                        icon.source: ""
                        contentItem: RowLayout {
                            spacing: 6
                            TvIcon {
                                name: "add"
                                size: 20
                                color: TvThemeX.colors.primary
                            }
                            TvText {
                                text: L10n.stationAdd
                                textStyle: TvThemeX.text.labelLarge
                                color: TvThemeX.colors.primary
                            }
                        }
                        onClicked: root.openAddDialog()
                    }
                }

                TvText {
                    objectName: "stationsEmpty"
                    Layout.fillWidth: true
                    Layout.leftMargin: 4
                    Layout.rightMargin: 4
                    visible: settings.stations.length === 0
                    text: L10n.stationsEmpty
                    textStyle: TvThemeX.text.bodyMedium
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                }

                Repeater {
                    model: settings.stations
                    TvCard {
                        id: stationCard
                        required property var modelData
                        Layout.fillWidth: true
                        implicitHeight: stationRow.implicitHeight
                        SettingsTile {
                            id: stationRow
                            objectName: "stationRow"
                            width: parent.width
                            iconName: "soup_kitchen"
                            title: stationCard.modelData.name
                            subtitle: stationCard.modelData.subtitle
                            onTapped: App.router.push(stationCard.modelData.route)
                        }
                    }
                }
            }
        }
    }

    function openAddDialog() {
        addDialog.start()
    }

    StationAddDialog {
        id: addDialog
        parent: Overlay.overlay
        onSaved: name => settings.addStation(name)
    }
}
