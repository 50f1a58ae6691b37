pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The documents of one kind, newest first: number, customer, time (and a quote's status) and the
// total; the empty state until there is one.
Item {
    id: root
    objectName: "invoiceList_" + kind

    property string kind
    property string title
    property string icon
    property string emptyText

    InvoiceListState {
        id: list
        services: App.services
        kind: root.kind
        language: L10n.localeCode
    }

    Flickable {
        anchors.fill: parent
        visible: list.empty
        contentWidth: width
        contentHeight: Math.max(height, empty.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        TvEmptyState {
            id: empty
            width: Math.min(parent.width - 32, 480)
            anchors.centerIn: parent
            icon: root.icon
            title: root.title
            body: root.emptyText
        }
    }

    ListView {
        id: view
        objectName: "invoiceRows"
        anchors.fill: parent
        visible: !list.empty
        clip: true
        model: list.rows
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            objectName: "invoiceRow"
            width: ListView.view.width
            implicitHeight: 72
            topPadding: 0
            bottomPadding: 0
            leftPadding: 16
            rightPadding: 16
            onClicked: App.router.push(modelData.location)
            Keys.onReturnPressed: clicked()
            contentItem: RowLayout {
                spacing: 16
                TvIconTile {
                    icon: root.icon
                    size: 40
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    TvText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        // A number reads left to right in every language.
                        text: "\u2066" + row.modelData.number + "\u2069"
                        textStyle: TvThemeX.text.titleMedium
                        weight: 600
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                    TvText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: row.modelData.subtitle
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.muted
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                TvText {
                    text: row.modelData.total
                    textStyle: TvThemeX.text.titleMedium
                    weight: 700
                }
            }
            Rectangle {
                visible: row.index > 0
                x: 16
                width: parent.width - 32
                height: 1
                color: TvThemeX.tv.line
            }
        }
    }
}
