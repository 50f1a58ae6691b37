pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Talvorin.App
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The five home sections (home, till, products, sales, more), each keeping its own pages while
// another is shown: a bottom bar below 600 pixels, a rail at the start side below 1024, nothing
// from 1024 (the desktop frame's sidebar then). The sections' page slot stays the same item
// whichever navigation surrounds it, so the till keeps its cart when full screen comes and goes.
Item {
    id: shell
    objectName: "homeShell"

    // The view that shows a section's list of pages (the root's PageStack).
    required property url pageStackUrl

    // The section shown (the router's).
    readonly property int current: shellState.current
    readonly property var sectionPages: App.router ? App.router.sectionPages : [[], [], [], [], []]

    HomeShellState {
        id: shellState
        services: App.services
        widthClass: TvBreakpoint.of(shell.width)
    }

    Rectangle {
        id: rail
        objectName: "homeRail"
        visible: shellState.navigation === "rail"
        width: visible ? 88 : 0
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        color: TvThemeX.colors.surface

        Column {
            id: railColumn
            width: parent.width
            // Gathered towards the top.
            y: Math.max(0, (rail.height - height) * 0.075)
            spacing: 4

            Item {
                width: parent.width
                height: 72
                TvLogoMark {
                    anchors.centerIn: parent
                    size: 40
                }
            }
            Repeater {
                model: shellState.sections
                SectionButton {
                    required property var modelData
                    required property int index
                    width: railColumn.width
                    height: 64
                    section: modelData
                    sectionIndex: index
                    selected: shellState.current === index
                    badge: shellState.badge(index)
                    onActivated: shellState.select(index)
                }
            }
        }
    }
    Rectangle {
        visible: rail.visible
        width: 1
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: rail.right
        color: TvThemeX.tv.line
    }

    Item {
        id: page
        objectName: "homeSections"
        anchors.top: parent.top
        anchors.bottom: bar.visible ? bar.top : parent.bottom
        anchors.left: rail.visible ? rail.right : parent.left
        anchors.leftMargin: rail.visible ? 1 : 0
        anchors.right: parent.right

        Repeater {
            model: 5
            // A section is built the first time it is shown, then kept.
            Loader {
                id: sectionSlot
                required property int index
                readonly property var pages: shell.sectionPages[index] ?? []
                readonly property bool shown: shellState.current === index

                anchors.fill: parent
                visible: shown

                function build() {
                    if (shown && !item)
                        setSource(shell.pageStackUrl, {pages: pages})
                }
                onShownChanged: build()
                Component.onCompleted: build()

                Binding {
                    target: sectionSlot.item
                    property: "pages"
                    value: sectionSlot.pages
                    when: sectionSlot.item !== null
                }
            }
        }
    }

    Rectangle {
        id: bar
        objectName: "homeBottomBar"
        visible: shellState.navigation === "bar"
        height: visible ? 72 : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: TvThemeX.colors.surface

        Rectangle {
            width: parent.width
            height: 1
            color: TvThemeX.tv.line
        }
        Row {
            id: barRow
            anchors.fill: parent
            anchors.topMargin: 1
            Repeater {
                model: shellState.sections
                SectionButton {
                    required property var modelData
                    required property int index
                    width: barRow.width / 5
                    height: barRow.height
                    section: modelData
                    sectionIndex: index
                    selected: shellState.current === index
                    badge: shellState.badge(index)
                    onActivated: shellState.select(index)
                }
            }
        }
    }

    // One destination: its icon (filled when selected) on a pill, a badge, and its label.
    component SectionButton: AbstractButton {
        id: button

        property var section: ({})
        property int sectionIndex: 0
        property bool selected: false
        property string badge: ""
        signal activated

        objectName: "homeSection_" + sectionIndex
        text: L10n.messages.text(section.label ?? "")
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.PageTab
        Accessible.name: text
        checked: selected
        onClicked: activated()

        Item {
            anchors.fill: parent
            Rectangle {
                id: pill
                anchors.horizontalCenter: parent.horizontalCenter
                y: 8
                width: 56
                height: 30
                radius: 15
                color: button.selected ? TvThemeX.colors.secondaryContainer
                                       : (button.hovered ? TvThemeX.colors.surfaceContainerHigh : "transparent")
                TvIcon {
                    anchors.centerIn: parent
                    name: button.selected ? button.section.selectedIcon : button.section.icon
                    color: button.selected ? TvThemeX.colors.onSecondaryContainer : TvThemeX.colors.onSurfaceVariant
                }
                Rectangle {
                    objectName: "sectionBadge"
                    visible: button.badge.length > 0
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    y: -2
                    height: 18
                    width: Math.max(18, badgeText.implicitWidth + 8)
                    radius: 9
                    color: TvThemeX.colors.error
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: button.badge
                        textFormat: Text.PlainText
                        color: TvThemeX.colors.onError
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                }
            }
            TvText {
                anchors.top: pill.bottom
                anchors.topMargin: 4
                width: parent.width - 4
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: button.text
                textStyle: TvThemeX.text.labelMedium
                weight: button.selected ? 700 : 500
                color: button.selected ? TvThemeX.colors.onSurface : TvThemeX.colors.onSurfaceVariant
            }
        }
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.width: button.visualFocus ? 2 : 0
            border.color: TvThemeX.colors.primary
            radius: 8
        }
    }
}
