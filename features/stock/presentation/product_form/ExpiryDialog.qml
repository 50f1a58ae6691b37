import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The expiry date: a month at a time between two dates; tapping a day picks it.
TvFieldDialog {
    id: root

    property date first
    property date last
    property date start
    signal picked(date day)

    objectName: "expiryDialog"
    title: L10n.expiryDate
    maxWidth: 400

    // The month shown, as year × 12 + month (0-based).
    property int shown: 0
    readonly property int firstMonth: first.getFullYear() * 12 + first.getMonth()
    readonly property int lastMonth: last.getFullYear() * 12 + last.getMonth()

    function openOn(day, from, to) {
        root.first = from
        root.last = to
        root.start = day
        root.shown = day.getFullYear() * 12 + day.getMonth()
        open()
    }

    function within(day) {
        const d = new Date(day.getFullYear(), day.getMonth(), day.getDate())
        const a = new Date(root.first.getFullYear(), root.first.getMonth(), root.first.getDate())
        const b = new Date(root.last.getFullYear(), root.last.getMonth(), root.last.getDate())
        return d >= a && d <= b
    }

    // qmllint disable unqualified
    contentComponent: Component {
        ColumnLayout {
            implicitWidth: 336
            spacing: 4
            LayoutMirroring.enabled: false

            RowLayout {
                Layout.fillWidth: true
                ToolButton {
                    objectName: "expiryPrevious"
                    enabled: root.shown > root.firstMonth
                    implicitWidth: 44
                    implicitHeight: 44
                    Accessible.name: L10n.previous
                    onClicked: root.shown -= 1
                    contentItem: TvIcon {
                        name: "chevron_left"
                        color: TvThemeX.colors.onSurface
                        opacity: parent.enabled ? 1 : 0.3
                    }
                }
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: grid.title
                    textStyle: TvThemeX.text.titleSmall
                    weight: 600
                }
                ToolButton {
                    objectName: "expiryNext"
                    enabled: root.shown < root.lastMonth
                    implicitWidth: 44
                    implicitHeight: 44
                    Accessible.name: L10n.next
                    onClicked: root.shown += 1
                    contentItem: TvIcon {
                        name: "chevron_right"
                        color: TvThemeX.colors.onSurface
                        opacity: parent.enabled ? 1 : 0.3
                    }
                }
            }
            DayOfWeekRow {
                Layout.fillWidth: true
                // qmllint disable type
                locale: grid.locale
                // qmllint enable type
                delegate: TvText {
                    required property string shortName
                    text: shortName
                    textStyle: TvThemeX.text.labelSmall
                    color: TvThemeX.tv.muted
                    horizontalAlignment: Text.AlignHCenter
                }
            }
            MonthGrid {
                id: grid
                objectName: "expiryGrid"
                Layout.fillWidth: true
                month: root.shown % 12
                year: Math.floor(root.shown / 12)
                // qmllint disable type
                locale: Qt.locale(L10n.localeCode === "ar" ? "ar_MA" : L10n.localeCode)
                // qmllint enable type
                delegate: AbstractButton {
                    id: day
                    required property var model
                    readonly property bool inMonth: model.month === grid.month
                    readonly property bool chosen: model.date.getFullYear() === root.start.getFullYear()
                                                   && model.date.getMonth() === root.start.getMonth()
                                                   && model.date.getDate() === root.start.getDate()
                    implicitWidth: 44
                    implicitHeight: 40
                    enabled: inMonth && root.within(model.date)
                    opacity: inMonth ? 1 : 0
                    Accessible.name: model.date.toLocaleDateString(grid.locale)
                    onClicked: {
                        root.picked(model.date)
                        root.close()
                    }
                    background: Rectangle {
                        anchors.centerIn: parent
                        width: 38
                        height: 38
                        radius: 19
                        color: day.chosen ? TvThemeX.colors.primary
                               : day.hovered && day.enabled ? TvThemeX.colors.primaryContainer : "transparent"
                        border.width: day.model.today && !day.chosen ? 1 : 0
                        border.color: TvThemeX.colors.primary
                    }
                    contentItem: TvText {
                        text: day.model.day
                        textStyle: TvThemeX.text.bodyMedium
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: day.chosen ? TvThemeX.colors.onPrimary : TvThemeX.colors.onSurface
                        opacity: day.enabled ? 1 : 0.35
                    }
                }
            }
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        label: L10n.cancel
        onClicked: root.reject()
    }
}
