import QtQuick
import QtQuick.Layouts

// Two fields side by side, 16 apart and aligned at their tops, from 600 pixels of window
// width; stacked 24 apart on a phone. Each field takes Layout.fillWidth and an equal
// Layout.preferredWidth so that the halves are equal.
GridLayout {
    property bool compact: false

    Layout.fillWidth: true
    columns: compact ? 1 : 2
    columnSpacing: 16
    rowSpacing: 24
}
