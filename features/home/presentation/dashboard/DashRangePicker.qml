pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The range of whole days for the dashboards: a month at a time, a first tap picks the first
// day, a second the last; days outside [firstDay, lastDay] cannot be picked. Confirming hands
// the two days to `picked`; dismissing changes nothing.
Dialog {
    id: root

    property date firstDay
    property date lastDay
    property date from
    property date to
    property bool hasFrom: false
    property bool hasTo: false
    property int shownYear: lastDay.getFullYear()
    property int shownMonth: lastDay.getMonth()

    signal picked(date first, date last)

    modal: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(360, parent ? parent.width - 24 : 360)
    title: L10n.periodRange
    standardButtons: Dialog.Ok | Dialog.Cancel
    font: TvThemeX.text.bodyMedium.font

    function dayNumber(d) {
        return Math.floor(new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime() / 86400000)
    }
    function selectable(d) {
        return dayNumber(d) >= dayNumber(firstDay) && dayNumber(d) <= dayNumber(lastDay)
    }
    function inRange(d) {
        if (!hasFrom)
            return false
        const n = dayNumber(d)
        return hasTo ? n >= dayNumber(from) && n <= dayNumber(to) : n === dayNumber(from)
    }
    function tap(d) {
        if (!selectable(d))
            return
        if (!hasFrom || hasTo) {
            from = d
            hasFrom = true
            hasTo = false
        } else if (dayNumber(d) < dayNumber(from)) {
            to = from
            from = d
            hasTo = true
        } else {
            to = d
            hasTo = true
        }
    }
    function startWith(first, last) {
        hasFrom = first instanceof Date && !isNaN(first.getTime())
        hasTo = hasFrom && last instanceof Date && !isNaN(last.getTime())
        if (hasFrom) {
            from = first
            to = last
        }
        const shown = hasTo ? last : lastDay
        shownYear = shown.getFullYear()
        shownMonth = shown.getMonth()
    }
    function step(n) {
        let m = shownMonth + n
        let y = shownYear
        if (m < 0) {
            m = 11
            y -= 1
        } else if (m > 11) {
            m = 0
            y += 1
        }
        shownMonth = m
        shownYear = y
    }

    onAccepted: {
        if (hasFrom)
            picked(from, hasTo ? to : from)
    }
    Component.onCompleted: standardButton(Dialog.Ok).enabled = Qt.binding(() => root.hasFrom)

    ColumnLayout {
        anchors.fill: parent
        spacing: 4
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true
        RowLayout {
            Layout.fillWidth: true
            ToolButton {
                objectName: "rangePreviousMonth"
                enabled: root.shownYear * 12 + root.shownMonth > root.firstDay.getFullYear() * 12 + root.firstDay.getMonth()
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "chevron_right" : "chevron_left"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    opacity: parent.enabled ? 1 : 0.35
                }
                onClicked: root.step(-1)
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                textStyle: TvThemeX.text.titleSmall
                text: grid.title
            }
            ToolButton {
                objectName: "rangeNextMonth"
                enabled: root.shownYear * 12 + root.shownMonth < root.lastDay.getFullYear() * 12 + root.lastDay.getMonth()
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "chevron_left" : "chevron_right"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    opacity: parent.enabled ? 1 : 0.35
                }
                onClicked: root.step(1)
            }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
        }
        MonthGrid {
            id: grid
            objectName: "rangeMonth"
            Layout.fillWidth: true
            month: root.shownMonth
            year: root.shownYear
            delegate: Rectangle {
                id: cell
                required property var model
                readonly property bool pickable: cell.model.month === grid.month && root.selectable(cell.model.date)
                implicitHeight: 36
                radius: 18
                color: root.inRange(cell.model.date) && cell.model.month === grid.month ? TvThemeX.colors.primary : "transparent"
                TvText {
                    anchors.centerIn: parent
                    text: cell.model.day
                    opacity: cell.pickable ? 1 : 0.3
                    color: root.inRange(cell.model.date) && cell.model.month === grid.month ? TvThemeX.colors.onPrimary : TvThemeX.colors.onSurface
                }
            }
            onClicked: date => root.tap(date)
        }
    }
}
