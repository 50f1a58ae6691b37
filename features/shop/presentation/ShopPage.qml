import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Shop
import Talvorin.Theme
import Talvorin.Widgets

// The maker's till hardware: one card per family, each ordered through a chat with the support
// team, and a button to ask for advice. 2 columns on a phone, 3 on a tablet, 4 on a desk.
Item {
    id: root
    objectName: "shopPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property color green: "#1FA855"
    readonly property int columns: width < 600 ? 2 : width < 1024 ? 3 : 4

    ShopPageState {
        id: shop
        services: App.services
        interfaceLanguage: L10n.localeCode
        onProblem: text => TvMessenger.problem(text)
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.DragOverBounds
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(1080, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 16

            PageHeader {
                Layout.fillWidth: true
                title: L10n.shopTitle
            }
            TvFadeIn {
                Layout.fillWidth: true
                implicitHeight: header.implicitHeight
                Rectangle {
                    id: header
                    width: parent.width
                    implicitHeight: headerRow.implicitHeight + 40
                    radius: 12
                    color: TvThemeX.colors.primaryContainer
                    RowLayout {
                        id: headerRow
                        x: 20
                        y: 20
                        width: parent.width - 40
                        spacing: 16
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            TvText {
                                horizontalAlignment: Text.AlignLeft
                                Layout.fillWidth: true
                                text: L10n.shopTitle
                                textStyle: TvThemeX.text.titleLarge
                                weight: 700
                                color: TvThemeX.colors.primary
                                wrapMode: Text.Wrap
                            }
                            TvText {
                                horizontalAlignment: Text.AlignLeft
                                Layout.fillWidth: true
                                text: L10n.shopSubtitle
                                textStyle: TvThemeX.text.bodyMedium
                                color: TvThemeX.tv.muted
                                wrapMode: Text.Wrap
                            }
                        }
                        TvIcon {
                            name: "local_shipping"
                            size: 36
                            color: TvThemeX.colors.primary
                        }
                    }
                }
            }
            GridLayout {
                id: grid
                Layout.fillWidth: true
                columns: root.columns
                columnSpacing: 12
                rowSpacing: 12
                // qmllint disable unqualified
                Repeater {
                    model: shop.items
                    TvFadeIn {
                        id: cell
                        required property var modelData
                        required property int index
                        objectName: "shopCard"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 188
                        delay: TvMotion.stagger(index + 1)
                        Rectangle {
                            anchors.fill: parent
                            radius: 12
                            color: TvThemeX.colors.surface
                            border.width: 1
                            border.color: TvThemeX.tv.line
                            TvPressable {
                                anchors.fill: parent
                                tapAction: () => shop.openChat(shop.orderMessage(cell.index))
                                ColumnLayout {
                                    anchors.fill: parent
                                    anchors.margins: 14
                                    spacing: 6
                                    TvIconTile {
                                        icon: cell.modelData.icon
                                        size: 48
                                    }
                                    TvText {
                                        horizontalAlignment: Text.AlignLeft
                                        Layout.fillWidth: true
                                        text: L10n.messages.text(cell.modelData.titleKey)
                                        textStyle: TvThemeX.text.titleSmall
                                        weight: 600
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                    }
                                    TvText {
                                        horizontalAlignment: Text.AlignLeft
                                        Layout.fillWidth: true
                                        Layout.fillHeight: true
                                        text: L10n.messages.text(cell.modelData.descriptionKey)
                                        textStyle: TvThemeX.text.bodySmall
                                        color: TvThemeX.tv.muted
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 3
                                        elide: Text.ElideRight
                                    }
                                    RowLayout {
                                        spacing: 4
                                        TvText {
                                            text: L10n.shopOrder
                                            textStyle: TvThemeX.text.labelLarge
                                            weight: 700
                                            color: root.green
                                        }
                                        TvIcon {
                                            name: L10n.rightToLeft ? "arrow_back" : "arrow_forward"
                                            size: 16
                                            color: root.green
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            // qmllint enable unqualified
            TvFadeIn {
                Layout.fillWidth: true
                implicitHeight: 52
                delay: TvMotion.stagger(6)
                Button {
                    objectName: "shopAdvisor"
                    anchors.fill: parent
                    Accessible.name: L10n.shopAdvisor
                    onClicked: shop.openChat(shop.advisorMessage())
                    background: Rectangle {
                        radius: 12
                        color: root.green
                    }
                    contentItem: RowLayout {
                        spacing: 10
                        Item {
                            Layout.fillWidth: true
                        }
                        TvIcon {
                            name: "chat"
                            size: 22
                            color: "white"
                        }
                        TvText {
                            text: L10n.shopAdvisor
                            textStyle: TvThemeX.text.labelLarge
                            weight: 700
                            color: "white"
                            elide: Text.ElideRight
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
    }
}
