pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Catalogue
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The shop's online orders: those to handle and the closed ones, one card each opening the
// order. Pulling the list down reloads the tab shown.
Item {
    id: root
    objectName: "onlineOrdersPage"

    property string page
    property string path
    property var arguments: ({})

    OnlineOrdersPageState {
        id: orders
        services: App.services
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        width: Math.min(720, root.width - 32)
        x: (root.width - width) / 2
        y: 16
        height: root.height - 16
        spacing: 12

        PageHeader {
            Layout.fillWidth: true
            title: L10n.onlineOrdersTitle
        }
        TvSegmentedChoice {
            objectName: "onlineOrdersTabs"
            Layout.fillWidth: true
            visible: !orders.needsCloud
            namePrefix: "onlineOrdersTab"
            options: [{
                    "value": true,
                    "label": orders.openLabel
                }, {
                    "value": false,
                    "label": L10n.onlineOrdersClosed
                }]
            current: orders.openTab
            onChosen: value => orders.choose(value)
        }
        TvBanner {
            objectName: "onlineOrdersOffline"
            Layout.fillWidth: true
            visible: orders.failed && !orders.needsCloud
            tone: TvBannerTone.error
            text: L10n.catalogueOffline
        }
        TvEmptyState {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: orders.needsCloud
            icon: "cloud_off"
            title: L10n.catalogueNeedsCloudTitle
            body: L10n.catalogueNeedsCloudBody
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !orders.needsCloud

            BusyIndicator {
                anchors.centerIn: parent
                visible: !orders.listShown
                running: visible
            }
            Flickable {
                id: list
                objectName: "onlineOrdersList"
                anchors.fill: parent
                visible: orders.listShown
                clip: true
                contentHeight: cards.implicitHeight
                // Always pullable, even when the list is short or empty.
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.DragOverBounds
                onDragEnded: {
                    if (verticalOvershoot < -64)
                        orders.pull()
                }
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: cards
                    width: list.width
                    spacing: 8
                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        visible: orders.pulling
                        running: visible
                    }
                    TvEmptyState {
                        objectName: "onlineOrdersEmpty"
                        Layout.fillWidth: true
                        Layout.topMargin: 24
                        visible: orders.empty
                        icon: "shopping_bag"
                        title: L10n.onlineOrdersEmpty
                        body: L10n.onlineOrdersEmptyBody
                    }
                    Repeater {
                        model: orders.orders
                        delegate: OrderCard {
                            Layout.fillWidth: true
                        }
                    }
                    TextActionButton {
                        objectName: "onlineOrdersMore"
                        Layout.alignment: Qt.AlignHCenter
                        visible: orders.more
                        label: L10n.showMore
                        onClicked: orders.showMore()
                    }
                    Item {
                        implicitHeight: 16
                    }
                }
            }
        }
    }
}
