pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The choice of the period: compact, one outlined row of four segments (day, week, month, year)
// and a narrow fifth for a range of days; otherwise a row of five chips followed by the
// stepper at the end.
Item {
    id: root

    required property var state
    property bool compact: true
    signal pickRange

    readonly property var spans: [L10n.periodDay, L10n.periodWeek, L10n.periodMonth, L10n.periodYear]

    implicitHeight: compact ? 40 : chips.implicitHeight

    function choose(index) {
        if (index === 4)
            root.pickRange()
        else
            root.state.selectSpan(index)
    }

    Rectangle {
        visible: root.compact
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.color: TvThemeX.tv.line
        border.width: 1

        RowLayout {
            anchors.fill: parent
            anchors.margins: 3
            spacing: 2
            Repeater {
                model: 5
                delegate: Rectangle {
                    id: segment
                    required property int index
                    readonly property bool selected: root.state.spanIndex === index
                    objectName: "periodSegment" + index
                    Layout.fillHeight: true
                    Layout.fillWidth: index < 4
                    Layout.preferredWidth: index < 4 ? 1 : 44
                    radius: 9
                    color: selected ? TvThemeX.colors.surface : "transparent"
                    border.color: selected ? TvThemeX.tv.line : "transparent"
                    Behavior on color {
                        enabled: !TvMotion.reduced
                        ColorAnimation {
                            duration: 160
                        }
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: index < 4 ? root.spans[index] : L10n.periodRange
                    Accessible.checked: selected
                    TvText {
                        visible: segment.index < 4
                        anchors.fill: parent
                        anchors.leftMargin: 4
                        anchors.rightMargin: 4
                        text: segment.index < 4 ? root.spans[segment.index] : ""
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        textStyle: TvThemeX.text.labelLarge
                        weight: segment.selected ? 700 : 0
                        color: segment.selected ? TvThemeX.colors.primary : TvThemeX.tv.muted
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 9
                        maximumLineCount: 1
                    }
                    TvIcon {
                        visible: segment.index === 4
                        anchors.centerIn: parent
                        name: "date_range"
                        size: 20
                        color: segment.selected ? TvThemeX.colors.primary : TvThemeX.tv.muted
                    }
                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        ToolTip.visible: segment.index === 4 && containsMouse
                        ToolTip.text: L10n.periodRange
                        onClicked: root.choose(segment.index)
                    }
                }
            }
        }
    }

    RowLayout {
        id: chips
        visible: !root.compact
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8
        Repeater {
            model: 5
            delegate: Button {
                required property int index
                objectName: "periodChip" + index
                text: index < 4 ? root.spans[index] : L10n.periodRange
                icon.source: ""
                checkable: false
                highlighted: root.state.spanIndex === index
                flat: root.state.spanIndex !== index
                onClicked: root.choose(index)
            }
        }
        Item {
            Layout.fillWidth: true
        }
        DashPeriodStepper {
            state: root.state
            compact: false
            onPickRange: root.pickRange()
        }
    }
}
