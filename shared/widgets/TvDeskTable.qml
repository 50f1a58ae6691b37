pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// The data table of the desktop pages: a header row on TvDesk.head, then the rows.
// columns: [{ title, flex, end }] (end: aligned to the end side, for amounts).
// rows: one array per row, one cell per column: a text, or a Component (given row and column)
// at its implicit width, at most the cell's. Under LayoutMirroring the columns and cells run
// right to left.
// trailing: a Component given rowIndex, centred in a 48-pixel slot at the end of each row.
// Height: embedded takes the rows' height and never scrolls (inside a scrolling page); shrink
// takes the rows' height up to the height it is given and scrolls beyond; otherwise it fills
// the height it is given and scrolls inside.
Item {
    id: root

    property var columns: []
    property var rows: []
    // A function of the row index, or null.
    property var rowTapAction: null
    property Component trailing: null
    property real rowHeight: 52
    property Component empty: null
    property bool embedded: false
    property bool shrink: false

    readonly property real innerWidth: width - 2
    readonly property real slotWidth: trailing ? 48 : 0
    readonly property real totalFlex: {
        let total = 0
        for (const c of columns)
            total += Math.max(0, c.flex || 1)
        return total > 0 ? total : 1
    }
    readonly property real bodyHeight: rows.length === 0 ? emptyBox.implicitHeight
                                                          : rows.length * rowHeight + (rows.length - 1)
    readonly property alias headerRow: header

    function cellWidth(index) {
        const c = columns[index]
        return (innerWidth - slotWidth) * Math.max(0, c.flex || 1) / totalFlex
    }

    implicitWidth: 320
    implicitHeight: 2 + header.height + 1 + bodyHeight
    Layout.fillHeight: !embedded && !shrink
    Layout.fillWidth: true

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: TvDesk.surface
    }

    Column {
        id: column
        x: 1
        y: 1
        width: root.innerWidth

        Item {
            id: header
            width: parent.width
            height: headerCells.implicitHeight + 24

            // Rounded at the top only: a rounded box with its lower half squared off.
            Rectangle {
                anchors.fill: parent
                radius: 11
                color: TvDesk.head
            }
            Rectangle {
                width: parent.width
                height: parent.height / 2
                anchors.bottom: parent.bottom
                color: TvDesk.head
            }

            Row {
                id: headerCells
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: root.columns.length
                    Item {
                        required property int index
                        width: root.cellWidth(index)
                        implicitHeight: headerText.implicitHeight
                        height: implicitHeight
                        TvText {
                            id: headerText
                            x: 12
                            width: parent.width - 24
                            text: root.columns[parent.index].title || ""
                            textStyle: TvThemeX.text.labelMedium
                            weight: 700
                            color: TvThemeX.tv.muted
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            horizontalAlignment: root.columns[parent.index].end ? Text.AlignRight : Text.AlignLeft
                        }
                    }
                }
                Item {
                    visible: root.trailing !== null
                    width: root.slotWidth
                    height: 1
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: TvDesk.line
        }

        Item {
            id: emptyBox
            visible: root.rows.length === 0
            width: parent.width
            implicitHeight: emptyLoader.implicitHeight + 48
            height: visible ? implicitHeight : 0
            Loader {
                id: emptyLoader
                anchors.centerIn: parent
                sourceComponent: root.empty
            }
        }

        ListView {
            id: list
            objectName: "deskTableRows"
            visible: root.rows.length > 0
            width: parent.width
            height: Math.max(0, root.height - 2 - header.height - 1)
            clip: true
            interactive: !root.embedded && contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            model: root.rows.length

            delegate: ItemDelegate {
                id: rowItem
                required property int index
                readonly property var cells: root.rows[index]

                width: list.width
                height: root.rowHeight + (index > 0 ? 1 : 0)
                padding: 0
                enabled: typeof root.rowTapAction === "function"
                hoverEnabled: enabled
                onClicked: {
                    const f = root.rowTapAction
                    f(index)
                }
                Accessible.role: Accessible.Row

                contentItem: Item {}

                Item {
                    anchors.fill: parent
                    Rectangle {
                        visible: rowItem.index > 0
                        width: parent.width
                        height: 1
                        color: TvDesk.line
                    }
                    Row {
                        y: rowItem.index > 0 ? 1 : 0
                        height: root.rowHeight
                        Repeater {
                            model: root.columns.length
                            Item {
                                id: cell
                                required property int index
                                readonly property var value: rowItem.cells ? rowItem.cells[index] : ""
                                readonly property bool isView: value instanceof Component
                                width: root.cellWidth(index)
                                height: root.rowHeight
                                TvText {
                                    visible: !cell.isView
                                    x: 12
                                    width: parent.width - 24
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: cell.isView || cell.value === undefined || cell.value === null ? "" : String(cell.value)
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    horizontalAlignment: root.columns[cell.index].end ? Text.AlignRight : Text.AlignLeft
                                }
                                // Anchored, so that a mirrored table puts the view at the
                                // start or end side of right-to-left text.
                                Loader {
                                    readonly property bool atEnd: root.columns[cell.index].end === true
                                    active: cell.isView
                                    anchors.left: atEnd ? undefined : parent.left
                                    anchors.right: atEnd ? parent.right : undefined
                                    anchors.leftMargin: 12
                                    anchors.rightMargin: 12
                                    width: Math.min(implicitWidth, parent.width - 24)
                                    anchors.verticalCenter: parent.verticalCenter
                                    sourceComponent: cell.isView ? cell.value : null
                                    onLoaded: {
                                        if (item.hasOwnProperty("row"))
                                            item.row = rowItem.index
                                        if (item.hasOwnProperty("column"))
                                            item.column = cell.index
                                    }
                                }
                            }
                        }
                        Item {
                            visible: root.trailing !== null
                            width: root.slotWidth
                            height: root.rowHeight
                            Loader {
                                anchors.centerIn: parent
                                sourceComponent: root.trailing
                                onLoaded: {
                                    if (item.hasOwnProperty("rowIndex"))
                                        item.rowIndex = rowItem.index
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The border on top, so that the square corners of the rows stay inside it.
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "transparent"
        border.width: 1
        border.color: TvDesk.line
    }
}
