import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// One entry of a settings list. In a grid cell (gridMode): a card that lifts and takes the
// primary tint under the mouse, its icon and arrow on top, the title and two lines of subtitle
// below. Elsewhere: a list row with the icon, the texts and a chevron. A badge count above 0
// stands in place of the arrow.
AbstractButton {
    id: root

    property string iconName
    property string title
    property string subtitle
    property int badge: 0
    property bool gridMode: false
    // The row under another in a card: a thin line above it.
    property bool divided: false

    signal tapped

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: gridMode ? SettingsLayout.cellHeight : Math.max(64, rowContent.implicitHeight + 20)
    Accessible.name: title
    Accessible.description: subtitle
    onClicked: root.tapped()
    Keys.onReturnPressed: root.tapped()
    Keys.onEnterPressed: root.tapped()

    readonly property bool lifted: gridMode && (hovered || visualFocus)
    readonly property color primary: TvThemeX.colors.primary

    // The badge, or the arrow (grid) or chevron (row).
    component Trailing: Item {
        id: trailing
        property int badge: 0
        property bool gridMode: false
        property bool lifted: false
        implicitWidth: badge > 0 ? pill.width : 24
        implicitHeight: 24
        Rectangle {
            id: pill
            visible: trailing.badge > 0
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(24, count.implicitWidth + 12)
            height: 22
            radius: 11
            color: TvThemeX.colors.primary
            TvText {
                id: count
                anchors.centerIn: parent
                text: String(trailing.badge)
                textStyle: TvThemeX.text.labelMedium
                weight: 700
                color: TvThemeX.colors.onPrimary
            }
        }
        TvIcon {
            visible: trailing.badge <= 0
            anchors.centerIn: parent
            name: trailing.gridMode ? (L10n.rightToLeft ? "arrow_back" : "arrow_forward") : (L10n.rightToLeft ? "chevron_left" : "chevron_right")
            size: trailing.gridMode ? 20 : 24
            color: trailing.gridMode && trailing.lifted ? TvThemeX.colors.primary : TvThemeX.tv.muted
        }
    }

    // qmllint disable deferred-property-id
    background: Item {
        TvShadow {
            visible: root.gridMode
            source: card
            offsetY: root.lifted ? 8 : 0
            blurRadius: root.lifted ? 20 : 0
            color: Qt.rgba(root.primary.r, root.primary.g, root.primary.b, root.lifted ? 0.18 : 0)
        }
        Rectangle {
            id: card
            visible: root.gridMode
            width: parent.width
            height: parent.height
            y: root.lifted ? -2 : 0
            radius: 14
            color: root.lifted ? Qt.tint(TvThemeX.controls.cardColor, Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.06)) : TvThemeX.controls.cardColor
            border.width: root.lifted ? 1 : TvThemeX.controls.cardBorderWidth
            border.color: root.lifted ? Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.45) : TvThemeX.controls.cardBorder
            Behavior on y {
                NumberAnimation {
                    duration: TvMotion.reduced ? 0 : 160
                }
            }
            Behavior on color {
                ColorAnimation {
                    duration: TvMotion.reduced ? 0 : 160
                }
            }
        }
        Rectangle {
            visible: !root.gridMode
            anchors.fill: parent
            color: root.down ? Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.10) : root.hovered || root.visualFocus ? Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 0.05) : "transparent"
        }
        Rectangle {
            visible: !root.gridMode && root.divided
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            height: 1
            color: TvThemeX.colors.outlineVariant
        }
    }

    // qmllint disable deferred-property-id
    contentItem: Item {
        implicitHeight: root.gridMode ? gridContent.implicitHeight : rowContent.implicitHeight

        ColumnLayout {
            id: gridContent
            visible: root.gridMode
            x: 16
            y: 16 + (root.lifted ? -2 : 0)
            width: parent.width - 32
            height: parent.height - 32
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                TvIconTile {
                    icon: root.iconName
                    size: 40
                }
                Item {
                    Layout.fillWidth: true
                }
                Trailing {
                    badge: root.badge
                    gridMode: true
                    lifted: root.lifted
                }
            }
            Item {
                Layout.fillHeight: true
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: root.title
                textStyle: TvThemeX.text.titleSmall
                weight: 600
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                visible: root.subtitle.length > 0
                text: root.subtitle
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }
        }

        RowLayout {
            id: rowContent
            visible: !root.gridMode
            x: 16
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            TvIconTile {
                icon: root.iconName
                size: 40
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: root.title
                    textStyle: TvThemeX.text.bodyLarge
                    weight: 600
                    elide: Text.ElideRight
                }
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    visible: root.subtitle.length > 0
                    text: root.subtitle
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            Trailing {
                badge: root.badge
            }
        }
    }
}
