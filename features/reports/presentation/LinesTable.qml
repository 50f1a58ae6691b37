pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme

// The lines of a report in a card: the first column 2.2 shares wide, the others 1; a tinted
// heading row, every second row lightly tinted, the main column bold in the primary colour,
// and the total row under a stronger line.
Rectangle {
    id: root

    property var headings: []
    property var lines: []
    property var totalCells: []
    property int highlight: -1

    readonly property real unit: width / (2.2 + Math.max(0, headings.length - 1))

    implicitHeight: table.implicitHeight
    radius: 14
    color: TvThemeX.colors.surface
    border.color: TvThemeX.tv.line
    clip: true

    component Cells: Item {
        id: cells
        property var texts: []
        property bool bold: false
        property bool header: false
        implicitHeight: 40
        Repeater {
            model: cells.texts
            delegate: TvText {
                required property string modelData
                required property int index
                // Placed by hand, so mirrored by hand: in Arabic the first column is on the right.
                readonly property real start: index === 0 ? 12 : (2.2 + index - 1) * root.unit
                x: cells.LayoutMirroring.enabled ? cells.width - start - width : start
                width: (index === 0 ? 2.2 * root.unit - 12 : root.unit - 12)
                y: (cells.height - height) / 2
                text: modelData
                textFormat: Text.PlainText
                horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignRight
                textStyle: cells.header ? TvThemeX.text.labelSmall : TvThemeX.text.bodyMedium
                weight: cells.header || cells.bold || index === root.highlight ? 700 : 400
                color: cells.header ? TvThemeX.tv.muted : index === root.highlight ? TvThemeX.colors.primary : TvThemeX.colors.onSurface
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    ColumnLayout {
        id: table
        width: parent.width
        spacing: 0
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 40
            color: Qt.alpha(TvThemeX.colors.primaryContainer, 0.35)
            Cells {
                anchors.fill: parent
                texts: root.headings
                header: true
            }
        }
        Repeater {
            model: root.lines
            delegate: Rectangle {
                id: line
                required property var modelData
                required property int index
                Layout.fillWidth: true
                implicitHeight: 40
                color: index % 2 === 1 ? Qt.alpha(TvThemeX.colors.primaryContainer, 0.12) : "transparent"
                Rectangle {
                    width: parent.width
                    height: 1
                    color: TvThemeX.tv.line
                }
                Cells {
                    anchors.fill: parent
                    texts: line.modelData.cells
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 42
            visible: root.totalCells.length > 0
            color: "transparent"
            Rectangle {
                width: parent.width
                height: 2
                color: TvThemeX.tv.muted
            }
            Cells {
                anchors.fill: parent
                texts: root.totalCells
                bold: true
            }
        }
    }
}
