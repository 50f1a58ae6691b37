pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Talvorin.App
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The frame of the signed-in pages on wide windows (from 1024 pixels): the sidebar at the start
// side with every destination in six groups, and the function keys F2, F3, F4, F6, F8 and F9.
// Below 1024 it adds nothing. The page slot stays the same item whether or not the sidebar is
// shown (the till in full screen on "/pos" hides it), so the page is never built again for it.
Item {
    id: frame
    objectName: "desktopFrame"

    default property alias content: page.data

    DesktopFrameState {
        id: frameState
        services: App.services
        widthClass: TvBreakpoint.of(frame.width)
    }

    FunctionKeys {
        frame: frameState
        enabled: frameState.expanded
    }

    Sidebar {
        id: sidebar
        objectName: "desktopSidebar"
        visible: frameState.showSidebar
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
    }
    Rectangle {
        id: divider
        visible: sidebar.visible
        width: 1
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: sidebar.right
        color: frame.side.divider
    }

    Item {
        id: page
        objectName: "framePage"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: sidebar.visible ? divider.right : parent.left
        anchors.right: parent.right
    }

    // The sidebar's own colours, light or dark with the theme.
    readonly property SideColors side: SideColors {}

    component SideColors: QtObject {
        readonly property bool dark: TvThemeX.dark
        readonly property color background: dark ? "#111827" : "#F8FAFC"
        readonly property color hover: dark ? "#1F2937" : "#EEF2F7"
        readonly property color icon: dark ? "#9CA3AF" : "#475569"
        readonly property color label: dark ? "#E5E7EB" : "#1E293B"
        readonly property color divider: dark ? "#1F2937" : "#E2E8F0"
        readonly property color muted: dark ? "#6B7280" : "#94A3B8"
        readonly property color selectedBackground: dark ? "#1E3A5F" : "#E0ECFF"
        readonly property color selected: dark ? "#93C5FD" : TvThemeX.colors.primary
    }

    component Sidebar: Rectangle {
        id: bar
        width: frameState.collapsed ? 64 : 216
        color: frame.side.background
        Behavior on width {
            NumberAnimation {
                duration: 200
                easing.type: Easing.OutCubic
            }
        }

        Item {
            id: head
            width: parent.width
            height: 64
            clip: true
            TvLogoMark {
                visible: frameState.collapsed
                anchors.centerIn: parent
                size: 34
            }
            TvLogo {
                visible: !frameState.collapsed
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 16
                size: 32
                Component.onCompleted: onDark = Qt.binding(() => frame.side.dark)
            }
        }

        ListView {
            id: list
            objectName: "sidebarGroups"
            anchors.top: head.bottom
            anchors.bottom: footDivider.top
            width: parent.width
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: frameState.groups
            delegate: Column {
                id: group
                required property var modelData
                width: list.width

                Item {
                    width: parent.width
                    height: group.modelData.title.length === 0 ? 8 : (frameState.collapsed ? 17 : 30)
                    TvText {
                        visible: group.modelData.title.length > 0 && !frameState.collapsed
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 6
                        anchors.left: parent.left
                        anchors.leftMargin: 20
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        elide: Text.ElideRight
                        text: group.modelData.title.length > 0 ? L10n.messages.text(group.modelData.title).toUpperCase() : ""
                        textStyle: TvThemeX.text.labelSmall
                        weight: 700
                        letterSpacing: 0.8
                        color: frame.side.muted
                    }
                    Rectangle {
                        visible: group.modelData.title.length > 0 && frameState.collapsed
                        anchors.centerIn: parent
                        width: parent.width - 24
                        height: 1
                        color: frame.side.divider
                    }
                }
                Repeater {
                    model: group.modelData.entries
                    Entry {
                        required property var modelData
                        entry: modelData
                        width: group.width
                    }
                }
            }
        }

        Rectangle {
            id: footDivider
            anchors.bottom: foot.top
            width: parent.width
            height: 1
            color: frame.side.divider
        }

        Item {
            id: foot
            anchors.bottom: parent.bottom
            width: parent.width
            height: user.visible ? user.height + toggle.height + 8 : toggle.height + 8

            Row {
                id: user
                visible: !frameState.collapsed && frameState.signedIn
                anchors.left: parent.left
                anchors.leftMargin: 12
                y: 8
                width: parent.width - 24
                spacing: 10
                Rectangle {
                    width: 36
                    height: 36
                    radius: 18
                    color: frame.side.selectedBackground
                    TvText {
                        anchors.centerIn: parent
                        text: frameState.userInitial
                        weight: 700
                        color: frame.side.selected
                    }
                }
                Column {
                    width: user.width - 46
                    TvText {
                        width: parent.width
                        elide: Text.ElideRight
                        text: frameState.storeName
                        textStyle: TvThemeX.text.labelLarge
                        weight: 600
                        color: frame.side.label
                    }
                    TvText {
                        width: parent.width
                        elide: Text.ElideRight
                        text: frameState.userName
                        textStyle: TvThemeX.text.bodySmall
                        color: frame.side.muted
                    }
                    TvText {
                        objectName: "sidebarVersion"
                        visible: frameState.versionLine.length > 0
                        width: parent.width
                        elide: Text.ElideRight
                        text: frameState.versionLine
                        textStyle: TvThemeX.text.labelSmall
                        color: frame.side.muted
                    }
                }
            }
            ToolButton {
                id: toggle
                objectName: "sidebarToggle"
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: frameState.collapsed ? parent.horizontalCenter : undefined
                anchors.right: frameState.collapsed ? undefined : parent.right
                anchors.rightMargin: 8
                readonly property string tip: frameState.collapsed ? L10n.sidebarExpand : L10n.sidebarCollapse
                Accessible.name: tip
                ToolTip.visible: hovered
                ToolTip.text: tip
                contentItem: TvIcon {
                    // Towards the end when collapsed, towards the start when open; the icon
                    // follows the reading direction.
                    name: (frameState.collapsed !== L10n.rightToLeft) ? "keyboard_double_arrow_right" : "keyboard_double_arrow_left"
                    color: frame.side.muted
                }
                onClicked: frameState.toggleCollapsed()
            }
        }
    }

    component Entry: AbstractButton {
        id: row

        property var entry: ({})
        readonly property bool selected: frameState.selectedRoute === row.entry.route
        readonly property string label: L10n.messages.text(row.entry.label ?? "")

        objectName: "sidebarEntry_" + row.entry.route
        height: 41
        focusPolicy: Qt.TabFocus
        Accessible.name: label
        ToolTip.visible: frameState.collapsed && hovered
        ToolTip.text: row.entry.keyHint.length > 0 ? label + " · " + row.entry.keyHint : label
        onClicked: frameState.open(row.entry.route)

        Rectangle {
            x: 8
            width: row.width - 16
            height: 40
            radius: 10
            color: row.selected ? frame.side.selectedBackground
                                  : (row.hovered || row.pressed ? frame.side.hover : "transparent")
            border.width: row.visualFocus ? 2 : 0
            border.color: TvThemeX.colors.primary
            Behavior on color {
                ColorAnimation {
                    duration: 200
                }
            }
        }
        Item {
            anchors.fill: parent
            Item {
                id: iconBox
                width: 24
                height: 40
                anchors.left: frameState.collapsed ? undefined : parent.left
                anchors.leftMargin: 12
                anchors.horizontalCenter: frameState.collapsed ? parent.horizontalCenter : undefined
                TvIcon {
                    anchors.centerIn: parent
                    name: row.entry.icon ?? ""
                    size: 22
                    color: row.selected ? frame.side.selected : frame.side.icon
                }
                Rectangle {
                    objectName: "entryBadge"
                    visible: row.entry.badge > 0
                    anchors.left: parent.horizontalCenter
                    y: 4
                    height: 16
                    width: Math.max(16, count.implicitWidth + 6)
                    radius: 8
                    color: TvThemeX.colors.error
                    Text {
                        id: count
                        anchors.centerIn: parent
                        text: String(row.entry.badge)
                        textFormat: Text.PlainText
                        color: TvThemeX.colors.onError
                        font.pixelSize: 10
                        font.weight: Font.DemiBold
                    }
                }
            }
            TvText {
                visible: !frameState.collapsed
                anchors.verticalCenter: iconBox.verticalCenter
                anchors.left: iconBox.right
                anchors.leftMargin: 12
                anchors.right: hint.visible ? hint.left : parent.right
                anchors.rightMargin: hint.visible ? 6 : 12
                elide: Text.ElideRight
                maximumLineCount: 1
                text: row.label
                weight: row.selected ? 700 : 500
                color: row.selected ? frame.side.selected : frame.side.label
            }
            TvText {
                id: hint
                visible: !frameState.collapsed && row.entry.keyHint.length > 0
                anchors.verticalCenter: iconBox.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 18
                text: row.entry.keyHint
                textStyle: TvThemeX.text.labelSmall
                color: frame.side.muted
            }
        }
    }
}
