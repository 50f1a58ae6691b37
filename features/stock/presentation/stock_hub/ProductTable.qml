import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// Delegates reach the ids of this file, which qmllint of this Qt version does not follow.
// qmllint disable unqualified

// The products as a table on a wide window: the count and the sortable headings, the column
// menu, then one row per product with its photo, its cells, in-place price and stock edits and
// a row menu. Only the rows on screen have delegates.
Item {
    id: root
    objectName: "productTable"

    required property ProductsTabState tab
    // qmllint disable deferred-property-id
    // The list, for paging.
    readonly property alias list: list

    readonly property bool selecting: tab.selecting
    readonly property real leadWidth: selecting ? 104 : 64
    readonly property real fixedWidth: leadWidth + 48
    // Each shown column's width: its share of what the fixed cells leave.
    readonly property var widths: {
        let total = 0
        const names = tableState.shownColumns
        for (let i = 0; i < names.length; ++i)
            total += tableState.columnShare(names[i])
        const out = {}
        for (let i = 0; i < names.length; ++i)
            out[names[i]] = Math.max(0, (frame.width - 2 - root.fixedWidth) * tableState.columnShare(names[i]) / total)
        return out
    }

    ProductTableState {
        id: tableState
        tab: root.tab
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 16
        radius: 12
        border.width: 1
        border.color: TvDesk.line
        color: TvDesk.surface
        clip: true

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 1
            spacing: 0
            LayoutMirroring.enabled: L10n.rightToLeft
            LayoutMirroring.childrenInherit: true

            // The header.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 44
                color: TvDesk.head
                radius: 11
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: parent.radius
                    color: parent.color
                }
                RowLayout {
                    anchors.fill: parent
                    spacing: 0
                    TvText {
                        objectName: "tableCount"
                        Layout.preferredWidth: root.leadWidth
                        text: tableState.countText
                        textStyle: TvThemeX.text.labelMedium
                        weight: 700
                        color: TvThemeX.tv.muted
                        horizontalAlignment: Text.AlignHCenter
                    }
                    Repeater {
                        model: tableState.shownColumns
                        AbstractButton {
                            id: heading
                            required property string modelData
                            readonly property int key: tableState.columnSortKey(heading.modelData)
                            readonly property bool sorted: tableState.sortKey === heading.key
                            objectName: "heading_" + heading.modelData
                            Layout.preferredWidth: root.widths[heading.modelData] || 0
                            Layout.fillHeight: true
                            Accessible.name: L10n.messages.text(tableState.columnTitleKey(heading.modelData))
                            onClicked: tableState.sort(heading.key)
                            background: Rectangle {
                                anchors.fill: parent
                                anchors.topMargin: 4
                                anchors.bottomMargin: 4
                                radius: 6
                                color: heading.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
                            }
                            contentItem: RowLayout {
                                spacing: 4
                                TvText {
                                    Layout.leftMargin: 8
                                    Layout.maximumWidth: heading.width - 35
                                    text: L10n.messages.text(tableState.columnTitleKey(heading.modelData))
                                    textStyle: TvThemeX.text.labelMedium
                                    weight: 700
                                    color: heading.sorted ? TvThemeX.colors.primary : TvThemeX.tv.muted
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                TvIcon {
                                    name: !heading.sorted ? "unfold_more" : tableState.ascending ? "arrow_upward" : "arrow_downward"
                                    size: 15
                                    color: heading.sorted ? TvThemeX.colors.primary : TvThemeX.tv.faint
                                }
                                Item {
                                    Layout.fillWidth: true
                                }
                            }
                        }
                    }
                    ToolButton {
                        id: columnsButton
                        objectName: "tableColumns"
                        Layout.preferredWidth: 48
                        implicitHeight: 40
                        ToolTip.visible: hovered
                        ToolTip.text: L10n.catalogColumns
                        Accessible.name: L10n.catalogColumns
                        onClicked: columnsMenu.open()
                        contentItem: TvIcon {
                            name: "view_column"
                            size: 20
                            color: TvThemeX.tv.muted
                        }
                        Menu {
                            id: columnsMenu
                            objectName: "tableColumnsMenu"
                            y: columnsButton.height
                            x: L10n.rightToLeft ? 0 : columnsButton.width - width
                            Repeater {
                                model: tableState.allColumns
                                MenuItem {
                                    id: columnEntry
                                    required property string modelData
                                    checkable: true
                                    checked: tableState.columns.length >= 0 && tableState.shows(columnEntry.modelData)
                                    text: L10n.messages.text(tableState.columnTitleKey(columnEntry.modelData))
                                    onTriggered: tableState.toggleColumn(columnEntry.modelData)
                                }
                            }
                            MenuSeparator {}
                            MenuItem {
                                checkable: true
                                checked: tableState.compact
                                text: L10n.catalogCompact
                                onTriggered: tableState.toggleCompact()
                            }
                        }
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: TvDesk.line
            }

            ListView {
                id: list
                objectName: "productTableRows"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: tableState.rows
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                footer: Item {
                    width: list.width
                    height: 96
                }
                delegate: ProductTableRow {
                    tab: root.tab
                    table: tableState
                    widths: root.widths
                }
            }
        }
    }
}
