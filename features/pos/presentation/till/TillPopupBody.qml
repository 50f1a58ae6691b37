import QtQuick
import QtQuick.Layouts

// The body of a till popup: a column with the popup's side margins.
Item {
    id: frame

    default property alias content: column.data
    property alias spacing: column.spacing
    property real bodyWidth: 480

    implicitWidth: bodyWidth + 40
    implicitHeight: column.implicitHeight + 24

    ColumnLayout {
        id: column
        x: 20
        y: 4
        width: frame.width - 40
        height: frame.height - 24
    }
}
