pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Talvorin.Reports
import Talvorin.Theme
import Talvorin.Widgets

// Shares as a ring with a legend: the items above 0, largest first, the small ones grouped from
// seven on. The legend line under the pointer (or tapped) is selected; the ring does not react.
Item {
    id: root

    // A list of {label, value}.
    property var items: []
    // value → text, in the centre and the legend.
    property var format: v => String(v)
    property string centreLabel: ""
    property string othersLabel: ""
    property int selectedIndex: -1

    readonly property var shares: DonutModel.shares(root.items, root.othersLabel)
    readonly property real total: {
        let t = 0;
        for (const s of shares)
            t += s.value;
        return t;
    }
    // The selection never reaches past the shares shown now.
    readonly property int selected: selectedIndex >= 0 && selectedIndex < shares.length ? selectedIndex : -1
    readonly property bool wide: width >= 460

    function written(v: real): string {
        const f = root.format;
        return typeof f === "function" ? f(v) : String(v);
    }

    implicitHeight: wide ? Math.max(180, legend.implicitHeight) : 180 + 16 + legend.implicitHeight

    Item {
        id: ringBox
        width: 180
        height: 180
        x: root.wide ? 0 : (root.width - width) / 2

        DonutRing {
            anchors.fill: parent
            values: root.shares.map(s => s.value)
            selectedIndex: root.selected
            reducedMotion: TvMotion.reduced
            surface: TvThemeX.colors.surface
        }
        Column {
            anchors.centerIn: parent
            width: 120
            TvText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.selected >= 0 ? root.shares[root.selected].label : root.centreLabel
                textFormat: Text.PlainText
                textStyle: TvThemeX.text.labelSmall
                color: TvThemeX.tv.muted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            TvText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.written(root.selected >= 0 ? root.shares[root.selected].value : root.total)
                textFormat: Text.PlainText
                textStyle: TvThemeX.text.titleMedium
                weight: 700
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
            }
        }
    }

    Column {
        id: legend
        x: root.wide ? ringBox.width + 24 : 0
        y: root.wide ? Math.max(0, (180 - implicitHeight) / 2) : ringBox.height + 16
        width: root.wide ? Math.min(520, root.width - ringBox.width - 24) : root.width
        spacing: 2

        Repeater {
            model: root.shares
            delegate: Rectangle {
                id: line
                required property var modelData
                required property int index
                width: legend.width
                height: 32
                radius: 8
                color: root.selected === index ? Qt.alpha(TvThemeX.colors.primaryContainer, 0.4) : "transparent"

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    spacing: 8
                    Rectangle {
                        Layout.preferredWidth: 10
                        Layout.preferredHeight: 10
                        radius: 2
                        color: DonutModel.color(line.index)
                    }
                    TvText {
                        Layout.fillWidth: true
                        text: line.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    TvText {
                        text: root.written(line.modelData.value)
                        textFormat: Text.PlainText
                        weight: 600
                    }
                    TvText {
                        Layout.preferredWidth: 52
                        horizontalAlignment: Text.AlignRight
                        text: DonutModel.percent(line.modelData.value, root.total) + " %"
                        textStyle: TvThemeX.text.labelSmall
                        color: TvThemeX.tv.muted
                    }
                }
                HoverHandler {
                    onHoveredChanged: root.selectedIndex = hovered ? line.index : (root.selectedIndex === line.index ? -1 : root.selectedIndex)
                }
                TapHandler {
                    onTapped: root.selectedIndex = root.selectedIndex === line.index ? -1 : line.index
                }
            }
        }
    }
}
