pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The café at a glance on the home dashboards, in place of the new-sale row while café mode is
// on: tables taken, takeaway orders, the running total, a small plan of the tables, the oldest
// takeaway orders and the buttons that start an order.
TvCard {
    id: root
    objectName: "cafeHome"

    implicitHeight: column.implicitHeight + 32

    CafeRoomState {
        id: room
        services: App.services
        onClearWanted: root.askClear()
        onTillWanted: App.router.go("/pos")
        onNotice: notice => notices.show(notice)
        onCloseNotice: notices.close()
    }
    Component.onDestruction: room.onScreen = false
    TvNotices {
        id: notices
    }

    property var choices: ({})

    function askClear() {
        TvPopups.showTvPopup(root, clearQuestion).then(yes => {
            if (yes === true && room.onScreen)
                room.confirmClear()
        })
    }
    function newOrder() {
        // Read once: the sheet does not follow later changes.
        root.choices = room.tableChoices()
        TvPopups.showTvPopup(root, picker).then(choice => {
            if (choice && choice.label && room.onScreen)
                room.openChoice(choice.tableId, choice.label)
        })
    }

    readonly property int columns: Math.max(1, Math.floor((column.width + 8) / (104 + 8)))
    readonly property real tileWidth: (column.width - 8 * (columns - 1)) / columns

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            TvText {
                Layout.fillWidth: true
                text: L10n.cafeHomeTitle
                textStyle: TvThemeX.text.titleMedium
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "cafeHomeKitchen"
                visible: room.kdsOn
                icon.source: ""
                ToolTip.visible: hovered
                ToolTip.text: L10n.kdsOpen
                contentItem: TvIcon {
                    name: "soup_kitchen"
                    color: TvThemeX.colors.primary
                }
                onClicked: App.router.push("/kitchen")
            }
            Button {
                objectName: "cafeHomeRoom"
                flat: true
                font.capitalization: Font.MixedCase
                text: L10n.cafeHomeOpenRoom
                onClicked: App.router.push("/tables")
            }
        }

        RowLayout {
            id: figures
            Layout.fillWidth: true
            spacing: 8
            readonly property real share: (width - 16) / 3
            // Fixed names: a model remade while the dashboard is hidden would leave the row
            // layout holding dead boxes.
            Repeater {
                model: ["busy", "takeaway", "running"]
                Rectangle {
                    id: figure
                    required property string modelData
                    Layout.preferredWidth: figures.share
                    Layout.fillWidth: true
                    implicitHeight: 64
                    radius: 12
                    color: TvThemeX.colors.primaryContainer
                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 2
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            TvIcon {
                                name: figure.modelData === "busy" ? "table_restaurant" : figure.modelData === "takeaway" ? "takeout_dining" : "hourglass_empty"
                                size: 16
                                color: TvThemeX.colors.primary
                            }
                            TvText {
                                Layout.fillWidth: true
                                text: figure.modelData === "busy" ? L10n.cafeHomeBusy : figure.modelData === "takeaway" ? L10n.cafeHomeTakeaway : L10n.cafeHomeRunning
                                textStyle: TvThemeX.text.labelSmall
                                elide: Text.ElideRight
                                color: TvThemeX.colors.onPrimaryContainer
                            }
                        }
                        TvText {
                            Layout.fillWidth: true
                            text: figure.modelData === "busy" ? room.takenText : figure.modelData === "takeaway" ? String(room.takeawayCount) : room.runningText
                            textStyle: TvThemeX.text.titleMedium
                            weight: 700
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 9
                            color: TvThemeX.colors.onPrimaryContainer
                        }
                    }
                }
            }
        }

        Button {
            objectName: "cafeHomeAddTables"
            visible: !room.hasTables
            Layout.alignment: Qt.AlignHCenter
            font.capitalization: Font.MixedCase
            text: L10n.tablesAdd
            onClicked: App.router.push("/tables/setup")
        }
        Flow {
            Layout.fillWidth: true
            visible: room.hasTables
            spacing: 8
            Repeater {
                model: room.tiles
                CafeTableTile {
                    id: tile
                    required property var modelData
                    objectName: "cafeHomeTile"
                    tile: modelData
                    strong: false
                    nameSize: 17
                    width: root.tileWidth
                    height: 78
                    tapAction: () => room.openTableById(tile.modelData.id)
                }
            }
        }

        Repeater {
            // The four oldest at most; four fixed rows, shown as far as there are orders, so
            // that nothing is remade in the layout while the dashboard is hidden.
            model: 4
            TvPressable {
                id: takeaway
                required property int index
                readonly property var modelData: index < room.takeaways.length ? room.takeaways[index] : ({})
                objectName: "cafeHomeTakeawayRow"
                visible: index < room.takeaways.length
                Layout.fillWidth: true
                implicitHeight: 44
                tapAction: () => room.openOrder(takeaway.modelData.orderId)
                RowLayout {
                    width: takeaway.width
                    height: takeaway.implicitHeight
                    spacing: 10
                    TvIcon {
                        name: "takeout_dining"
                        size: 20
                        color: TvThemeX.colors.primary
                    }
                    TvText {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: takeaway.modelData.label ?? ""
                        elide: Text.ElideRight
                    }
                    TvText {
                        text: takeaway.modelData.homeAge ?? ""
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.muted
                    }
                    TvText {
                        text: takeaway.modelData.amount ?? ""
                        weight: 700
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                objectName: "cafeHomeNewOrder"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                highlighted: true
                font.capitalization: Font.MixedCase
                text: L10n.cafeHomeNewOrder
                onClicked: root.newOrder()
            }
            Button {
                objectName: "cafeHomeTakeaway"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                flat: true
                font.capitalization: Font.MixedCase
                text: L10n.takeaway
                onClicked: room.openTakeaway(room.nextTakeaway)
            }
        }
    }

    // Built by the popups' loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: picker
        TablePickerSheet {
            choices: root.choices
        }
    }
    Component {
        id: clearQuestion
        CafeQuestion {
            title: L10n.cartNotEmptyTitle
            body: L10n.cartNotEmptyBody
            confirmLabel: L10n.clearCart
        }
    }
    // qmllint enable unqualified
}
