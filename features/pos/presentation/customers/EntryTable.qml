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
    columns: [{ "title": L10n.deskDate, "flex": 3 }, { "title": L10n.deskOperation, "flex": 5 }, { "title": L10n.colAmount, "flex": 3, "end": true }]
    rows: entries.map(e => [whenCell, labelCell, amountCell])
    rowTapAction: index => {
        if (index >= 0 && index < root.entries.length && root.entries[index].ref.length > 0)
            root.opened(root.entries[index])
    }
    empty: Component {
        TvText {
            text: L10n.noMovements
            color: TvThemeX.tv.muted
        }
    }

    Component {
        id: whenCell
        TvText {
            property int row: -1
            text: row >= 0 && row < root.entries.length ? root.entries[row].when : ""
            textStyle: TvThemeX.text.bodySmall
        }
    }
    Component {
        id: labelCell
        Column {
            property int row: -1
            readonly property var entry: row >= 0 && row < root.entries.length ? root.entries[row] : null
            // As wide as its cell allows.
            implicitWidth: 10000
            TvText {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: parent.entry ? parent.entry.label : ""
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            TvText {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                visible: parent.entry !== null && parent.entry.note.length > 0
                text: parent.entry ? parent.entry.note : ""
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    Component {
        id: amountCell
        TvText {
            property int row: -1
            readonly property var entry: row >= 0 && row < root.entries.length ? root.entries[row] : null
            text: entry ? entry.amount : ""
            weight: 700
            LayoutMirroring.enabled: false
            color: entry && entry.debit ? TvThemeX.tv.danger : TvThemeX.tv.success
        }
    }
}
