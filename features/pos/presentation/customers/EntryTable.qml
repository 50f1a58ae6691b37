import QtQuick
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// A table of account entries ({label, when, note, amount, debit, ref}): date, operation with
// its note, amount. A row that belongs to a sale opens it.
TvDeskTable {
    id: root

    property var entries: []
    signal opened(var entry)

    rowHeight: 60
    columns: [{
            "title": L10n.deskDate,
            "flex": 3
        }, {
            "title": L10n.deskOperation,
            "flex": 5
        }, {
            "title": L10n.colAmount,
            "flex": 3,
            "end": true
        }]
    rows: entries.map(e => [whenCell, labelCell, amountCell])
    rowTapAction: index => {
        if (index >= 0 && index < root.entries.length && root.entries[index].ref.length > 0)
            root.opened(root.entries[index]);
    }
    empty: Component {
        TvText {
            text: L10n.noMovements
            color: TvThemeX.tv.muted
        }
    }

    // The cells are built by the table, in this file's context.
    // qmllint disable unqualified
    Component {
        id: whenCell
        TvText {
            id: whenText
            property int row: -1
            text: whenText.row >= 0 && whenText.row < root.entries.length ? root.entries[whenText.row].when : ""
            textStyle: TvThemeX.text.bodySmall
        }
    }
    Component {
        id: labelCell
        Item {
            id: labelColumn
            property int row: -1
            readonly property var entry: labelColumn.row >= 0 && labelColumn.row < root.entries.length ? root.entries[labelColumn.row] : null
            // As wide as its cell allows: the cell's loader holds it to its width.
            implicitWidth: 10000
            implicitHeight: lines.implicitHeight
            Column {
                id: lines
                width: labelColumn.width
                TvText {
                    width: lines.width
                    horizontalAlignment: Text.AlignLeft
                    text: labelColumn.entry ? labelColumn.entry.label : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                TvText {
                    width: lines.width
                    horizontalAlignment: Text.AlignLeft
                    visible: labelColumn.entry !== null && labelColumn.entry.note.length > 0
                    text: labelColumn.entry ? labelColumn.entry.note : ""
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
    Component {
        id: amountCell
        // The whole cell, so that the end side is the end in Arabic too.
        Item {
            id: amountText
            property int row: -1
            readonly property var entry: amountText.row >= 0 && amountText.row < root.entries.length ? root.entries[amountText.row] : null
            implicitWidth: 10000
            implicitHeight: amountLabel.implicitHeight
            TvText {
                id: amountLabel
                width: amountText.width
                horizontalAlignment: Text.AlignRight
                text: amountText.entry ? "\u2066" + amountText.entry.amount + "\u2069" : ""
                weight: 700
                color: amountText.entry && amountText.entry.debit ? TvThemeX.tv.danger : TvThemeX.tv.success
            }
        }
    }
    // qmllint enable unqualified
}
