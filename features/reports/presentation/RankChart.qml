pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// Ranked horizontal bars: rank, label and value, and under them a track with a bar of the
// value's share of the largest. The bars fill one after another (600 ms + 70 ms per rank,
// ease-out-cubic), at once when motion is reduced.
Column {
    id: root

    // A list of {label, value}, in the order shown.
    property var items: []
    property var format: v => String(v)

    readonly property real scale: {
        let m = 1;
        for (const i of items)
            m = Math.max(m, i.value);
        return m;
    }

    spacing: 10

    Repeater {
        model: root.items
        delegate: Column {
            id: rank
            required property var modelData
            required property int index
            property real t: TvMotion.reduced ? 1 : 0
            width: root.width
            spacing: 4

            NumberAnimation on t {
                running: !TvMotion.reduced
                from: 0
                to: 1
                duration: 600 + 70 * rank.index
                easing.type: Easing.OutCubic
            }

            RowLayout {
                width: parent.width
                spacing: 0
                TvText {
                    Layout.preferredWidth: 22
                    text: String(rank.index + 1)
                    textStyle: TvThemeX.text.labelSmall
                    color: TvThemeX.tv.muted
                }
                TvText {
                    Layout.fillWidth: true
                    text: rank.modelData.label
                    textFormat: Text.PlainText
                    // Set, so that it follows the mirrored row even for a label of digits (a day).
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                TvText {
                    text: root.format(rank.modelData.value)
                    textFormat: Text.PlainText
                    weight: 600
                }
            }
            Item {
                // Under the label, clear of the rank number, on whichever side the row puts it.
                x: rank.LayoutMirroring.enabled ? 0 : 22
                width: parent.width - 22
                height: 8
                Rectangle {
                    anchors.fill: parent
                    radius: 4
                    color: Qt.alpha(TvThemeX.tv.line, 0.6)
                }
                Rectangle {
                    objectName: "rankBar"
                    // An anchor, so that the bar grows from the mirrored side in Arabic.
                    anchors.left: parent.left
                    height: parent.height
                    radius: 4
                    width: rank.modelData.value > 0 ? parent.width * (rank.modelData.value / root.scale) * rank.t : 0
                    color: rank.index === 0 ? TvThemeX.colors.primary : Qt.alpha(TvThemeX.colors.primary, 0.7)
                }
            }
        }
    }
}
