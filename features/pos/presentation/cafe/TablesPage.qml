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

// The café's room: the tables by area with their open orders, the takeaway orders, and what can
// be done with an order (open it at the till, move it, cancel it). It only reads the state, which
// follows every change of tables and orders.
Item {
    id: root
    objectName: "tablesPage"

    property string page
    property string path
    property var arguments: ({})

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
    PermissionCheck {
        id: check
    }

    property string menuLabel
    property var moveTables: []
    property string questionTitle
    property string questionBody
    property string questionConfirm
    property bool questionDanger: false

    function ask(title, body, confirm, danger) {
        root.questionTitle = title
        root.questionBody = body
        root.questionConfirm = confirm
        root.questionDanger = danger
        return TvPopups.showTvPopup(root, question)
    }
    function askClear() {
        root.ask(L10n.cartNotEmptyTitle, L10n.cartNotEmptyBody, L10n.clearCart, false).then(yes => {
            if (yes === true && room.onScreen)
                room.confirmClear()
        })
    }
    function orderMenu(orderId) {
        root.menuLabel = room.orderLabel(orderId)
        TvPopups.showTvPopup(root, menu).then(choice => {
            if (!room.onScreen)
                return
            if (choice === "open")
                room.openOrder(orderId)
            else if (choice === "move")
                root.move(orderId)
            else if (choice === "cancel")
                root.cancel(orderId)
        })
    }
    function move(orderId) {
        root.moveTables = room.freeTables()
        TvPopups.showTvPopup(root, moveSheet).then(tableId => {
            if (tableId && room.onScreen)
                room.moveOrder(orderId, tableId)
        })
    }
    function cancel(orderId) {
        const label = room.orderLabel(orderId)
        check.requirePermission(root, "cancelSale").then(allowed => {
            if (!allowed || !room.onScreen)
                return
            root.ask(L10n.messages.orderCancelTitle(label), "", L10n.orderCancel, true).then(yes => {
                if (yes === true)
                    room.cancelOrder(orderId)
            })
        })
    }

    readonly property int columns: Math.max(1, Math.floor((body.width + 12) / (130 + 12)))
    readonly property real tileWidth: (body.width - 12 * (columns - 1)) / columns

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
                visible: App.router.canPop()
                icon.source: ""
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
                    color: TvThemeX.colors.onSurface
                }
                onClicked: App.router.pop()
            }
            TvText {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: L10n.tablesTitle
                textStyle: TvThemeX.text.titleLarge
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "tablesSetupButton"
                icon.source: ""
                ToolTip.visible: hovered
                ToolTip.text: L10n.tablesSetup
                contentItem: TvIcon {
                    name: "tune"
                    color: TvThemeX.colors.onSurface
                }
                onClicked: App.router.push("/tables/setup")
            }
        }

        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: body.implicitHeight + 96
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: body
                x: 16
                width: flick.width - 32
                spacing: 8

                TvEmptyState {
                    Layout.fillWidth: true
                    Layout.topMargin: 32
                    visible: room.empty
                    icon: "table_restaurant"
                    title: L10n.tablesTitle
                    body: L10n.tablesEmpty
                    action: Component {
                        Button {
                            objectName: "tablesEmptyAdd"
                            highlighted: true
                            font.capitalization: Font.MixedCase
                            text: L10n.tablesAdd
                            onClicked: App.router.push("/tables/setup")
                        }
                    }
                }

                Repeater {
                    model: room.empty ? [] : room.areas
                    ColumnLayout {
                        id: area
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 8
                        TvSectionTitle {
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            text: area.modelData.name
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 12
                            Repeater {
                                model: area.modelData.tables
                                CafeTableTile {
                                    id: tableTile
                                    required property var modelData
                                    objectName: "tableTile"
                                    tile: tableTile.modelData
                                    // qmllint disable unqualified
                                    width: root.tileWidth
                                    // qmllint enable unqualified
                                    height: 104
                                    tapAction: () => room.openTableById(tableTile.modelData.id)
                                    longPressAction: tableTile.taken ? () => root.orderMenu(tableTile.modelData.orderId) : null
                                }
                            }
                        }
                    }
                }

                TvSectionTitle {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: room.takeaways.length > 0
                    text: L10n.takeaway
                }
                Repeater {
                    model: room.takeaways
                    TvPressable {
                        id: card
                        required property var modelData
                        objectName: "takeawayCard"
                        Layout.fillWidth: true
                        implicitHeight: 64
                        tapAction: () => room.openOrder(card.modelData.orderId)
                        longPressAction: () => root.orderMenu(card.modelData.orderId)
                        TvCard {
                            width: card.width
                            height: card.implicitHeight
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 16
                                anchors.rightMargin: 16
                                spacing: 12
                                TvIcon {
                                    name: "takeout_dining"
                                    color: TvThemeX.colors.primary
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    TvText {
                                        Layout.fillWidth: true
                                        textFormat: Text.PlainText
                                        text: card.modelData.label
                                        textStyle: TvThemeX.text.titleMedium
                                        elide: Text.ElideRight
                                    }
                                    TvText {
                                        text: card.modelData.age
                                        textStyle: TvThemeX.text.bodySmall
                                        color: TvThemeX.tv.muted
                                    }
                                }
                                TvText {
                                    text: card.modelData.amount
                                    weight: 700
                                    color: TvThemeX.colors.primary
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Button {
        id: takeawayButton
        objectName: "tablesTakeaway"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: 56
        highlighted: true
        font.capitalization: Font.MixedCase
        text: L10n.takeaway
        contentItem: RowLayout {
            spacing: 8
            TvIcon {
                name: "takeout_dining"
                size: 20
                color: TvThemeX.colors.onPrimary
            }
            TvText {
                text: takeawayButton.text
                textStyle: TvThemeX.text.labelLarge
                color: TvThemeX.colors.onPrimary
            }
        }
        onClicked: room.openTakeaway(room.nextTakeaway)
    }

    // Built by the popups' loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: question
        CafeQuestion {
            title: root.questionTitle
            body: root.questionBody
            confirmLabel: root.questionConfirm
            danger: root.questionDanger
        }
    }
    Component {
        id: menu
        OrderMenuSheet {
            label: root.menuLabel
        }
    }
    Component {
        id: moveSheet
        MoveOrderSheet {
            label: root.menuLabel
            tables: root.moveTables
        }
    }
    // qmllint enable unqualified
}
