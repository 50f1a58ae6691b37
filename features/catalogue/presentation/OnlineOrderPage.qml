pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Catalogue
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// One online order: its customer, lines and total, and the shop's answers to it. What it
// shows and does is the state's; this view lays it out and asks before a decline.
Item {
    id: root
    objectName: "onlineOrderPage"

    property string page
    property string path
    property var arguments: ({})

    OnlineOrderPageState {
        id: order
        services: App.services
        messenger: TvMessenger
        orderId: root.arguments.orderId ?? ""
    }
    Component.onDestruction: order.onScreen = false

    function refuse() {
        TvPopups.showTvPopup(root, question).then(yes => {
            if (yes === true && order.onScreen)
                order.decline()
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
            Layout.maximumWidth: 640 + 32
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 16
            spacing: 8
            PageHeader {
                Layout.fillWidth: true
                title: order.title
            }
            OrderStatusChip {
                objectName: "onlineOrderStatus"
                visible: order.found
                status: order.status
                label: order.statusLabel
            }
        }

        // Not held yet: looked for, then said to be out of reach.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !order.found
            BusyIndicator {
                anchors.centerIn: parent
                visible: !order.searched
                running: visible
            }
            TvEmptyState {
                objectName: "onlineOrderMissing"
                anchors.centerIn: parent
                width: Math.min(480, parent.width - 32)
                visible: order.searched
                icon: "shopping_bag"
                title: L10n.onlineOrdersTitle
                body: L10n.catalogueOffline
            }
        }

        Flickable {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: order.found
            clip: true
            contentHeight: content.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: content
                width: Math.min(640, body.width - 32)
                x: (body.width - width) / 2
                y: 16
                spacing: 12

                // The customer.
                TvCard {
                    Layout.fillWidth: true
                    implicitHeight: customer.implicitHeight + 32
                    ColumnLayout {
                        id: customer
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 4
                        TvText {
                            objectName: "onlineOrderCustomer"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            textFormat: Text.PlainText
                            text: order.name
                            textStyle: TvThemeX.text.titleMedium
                            weight: 700
                            wrapMode: Text.Wrap
                        }
                        TvText {
                            Layout.fillWidth: true
                            Layout.bottomMargin: 8
                            horizontalAlignment: Text.AlignLeft
                            textFormat: Text.PlainText
                            text: order.contactLine
                            color: TvThemeX.tv.muted
                            wrapMode: Text.Wrap
                        }
                        OrderInfoLine {
                            Layout.fillWidth: true
                            iconName: order.delivery ? "local_shipping" : "storefront"
                            text: order.byLine
                        }
                        OrderInfoLine {
                            objectName: "onlineOrderNote"
                            Layout.fillWidth: true
                            visible: order.note !== ""
                            iconName: "sticky_note_2"
                            text: order.note
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            OrderOutlinedButton {
                                objectName: "onlineOrderCall"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                enabled: order.canCall
                                iconName: "call"
                                label: L10n.orderCall
                                onClicked: order.call()
                            }
                            OrderOutlinedButton {
                                objectName: "onlineOrderChat"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                enabled: order.canChat
                                iconName: "chat"
                                label: L10n.orderWhatsApp
                                onClicked: order.chat()
                            }
                        }
                    }
                }

                // The lines and the total.
                TvCard {
                    Layout.fillWidth: true
                    implicitHeight: linesColumn.implicitHeight + 32
                    ColumnLayout {
                        id: linesColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 12
                        Repeater {
                            model: order.lines
                            delegate: RowLayout {
                                id: line
                                required property var modelData
                                objectName: "onlineOrderLine"
                                Layout.fillWidth: true
                                spacing: 12
                                ProductAvatar {
                                    Layout.alignment: Qt.AlignTop
                                    name: line.modelData.name
                                    imagePath: line.modelData.image
                                    size: 44
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    TvText {
                                        Layout.fillWidth: true
                                        horizontalAlignment: Text.AlignLeft
                                        textFormat: Text.PlainText
                                        text: line.modelData.name
                                        weight: 600
                                        wrapMode: Text.Wrap
                                    }
                                    TvText {
                                        Layout.fillWidth: true
                                        visible: line.modelData.options !== ""
                                        horizontalAlignment: Text.AlignLeft
                                        textFormat: Text.PlainText
                                        text: line.modelData.options
                                        textStyle: TvThemeX.text.bodySmall
                                        color: TvThemeX.tv.muted
                                        wrapMode: Text.Wrap
                                    }
                                    TvText {
                                        Layout.fillWidth: true
                                        horizontalAlignment: Text.AlignLeft
                                        text: line.modelData.quantity
                                        textStyle: TvThemeX.text.bodySmall
                                        color: TvThemeX.tv.muted
                                    }
                                }
                                TvText {
                                    Layout.alignment: Qt.AlignTop
                                    text: line.modelData.total
                                    weight: 600
                                }
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: TvThemeX.tv.line
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: L10n.total
                                textStyle: TvThemeX.text.titleMedium
                            }
                            TvText {
                                objectName: "onlineOrderTotal"
                                text: order.totalText
                                textStyle: TvThemeX.text.titleLarge
                                weight: 700
                                color: TvThemeX.colors.primary
                            }
                        }
                    }
                }

                TvText {
                    Layout.fillWidth: true
                    visible: order.handledBy !== ""
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: order.handledBy
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                }
            }
        }

        TvBottomBar {
            Layout.fillWidth: true
            Layout.maximumWidth: 640
            Layout.alignment: Qt.AlignHCenter
            visible: order.found

            ColumnLayout {
                spacing: 4

                // New: accept, or decline.
                TvPrimaryButton {
                    objectName: "onlineOrderAccept"
                    Layout.fillWidth: true
                    visible: order.status === "new"
                    label: L10n.orderAccept
                    trailingIcon: "check"
                    loading: order.busy
                    pressAction: () => order.accept()
                }
                // Accepted: to the till, finish or decline.
                TvPrimaryButton {
                    objectName: "onlineOrderToTill"
                    Layout.fillWidth: true
                    visible: order.status === "accepted"
                    label: L10n.orderToTill
                    trailingIcon: "point_of_sale"
                    loading: order.busy
                    pressAction: () => order.toTill()
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: order.status === "new" || order.status === "accepted"
                    spacing: 8
                    TextActionButton {
                        objectName: "onlineOrderFinish"
                        Layout.fillWidth: true
                        visible: order.status === "accepted"
                        enabled: !order.busy
                        label: L10n.orderFinish
                        onClicked: order.finish()
                    }
                    TextActionButton {
                        objectName: "onlineOrderRefuse"
                        Layout.fillWidth: order.status === "new"
                        enabled: !order.busy
                        danger: true
                        label: L10n.orderRefuse
                        onClicked: root.refuse()
                    }
                }
                // Finished or declined: back to handle.
                OrderOutlinedButton {
                    objectName: "onlineOrderReopen"
                    Layout.fillWidth: true
                    visible: order.status === "done" || order.status === "cancelled"
                    enabled: !order.busy
                    iconName: "undo"
                    label: L10n.orderReopen
                    onClicked: order.reopen()
                }
            }
        }
    }

    // Built by the popups' loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: question
        CafeQuestion {
            title: L10n.messages.orderRefuseTitle(order.number)
            body: L10n.orderRefuseBody
            confirmLabel: L10n.orderRefuse
            danger: true
        }
    }
    // qmllint enable unqualified
}
