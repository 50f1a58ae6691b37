import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// Previous, the period's text, next (never past the current period) and back to today while
// the period is not current. compact: the summary card's form, with a calendar icon and dense
// buttons; otherwise as narrow as its content, at the end of the chip row.
RowLayout {
    id: root

    required property var state
    property bool compact: false
    signal pickRange

    spacing: compact ? 0 : 4

    ToolButton {
        objectName: "periodPrevious"
        contentItem: TvIcon {
            name: L10n.rightToLeft ? "chevron_right" : "chevron_left"
            size: 22
            color: TvThemeX.colors.onSurface
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        ToolTip.visible: hovered
        ToolTip.text: L10n.periodPrevious
        Accessible.name: L10n.periodPrevious
        onClicked: root.state.shift(-1)
    }
    Item {
        Layout.fillWidth: root.compact
        Layout.preferredWidth: root.compact ? -1 : label.implicitWidth + 8
        Layout.minimumWidth: 60
        implicitHeight: 36
        RowLayout {
            anchors.centerIn: parent
            width: Math.min(parent.width, implicitWidth)
            spacing: 6
            TvIcon {
                visible: root.compact
                name: "calendar_today"
                size: 18
                color: TvThemeX.colors.primary
            }
            TvText {
                id: label
                objectName: "periodText"
                Layout.fillWidth: true
                text: root.compact ? root.state.compactPeriodText : root.state.periodText
                textStyle: TvThemeX.text.titleSmall
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignHCenter
            }
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.state.isCustom
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: root.pickRange()
        }
    }
    ToolButton {
        objectName: "periodToday"
        visible: root.compact && !root.state.isCurrent
        contentItem: TvIcon {
            name: "today"
            size: 20
            color: TvThemeX.colors.primary
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        ToolTip.visible: hovered
        ToolTip.text: L10n.todayLabel
        Accessible.name: L10n.todayLabel
        onClicked: root.state.backToToday()
    }
    ToolButton {
        objectName: "periodNext"
        enabled: !root.state.isCurrent
        contentItem: TvIcon {
            name: L10n.rightToLeft ? "chevron_left" : "chevron_right"
            size: 22
            color: TvThemeX.colors.onSurface
            opacity: parent.enabled ? 1 : 0.35
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        ToolTip.visible: hovered
        ToolTip.text: L10n.periodNext
        Accessible.name: L10n.periodNext
        onClicked: root.state.shift(1)
    }
    Button {
        objectName: "periodTodayText"
        visible: !root.compact && !root.state.isCurrent
        flat: true
        text: L10n.todayLabel
        onClicked: root.state.backToToday()
    }
}
