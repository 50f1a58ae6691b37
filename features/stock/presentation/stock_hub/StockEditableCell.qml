import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// A table cell edited in place: when editable, its content is followed by a small pencil and a
// tap runs edit; otherwise it shows the content alone.
AbstractButton {
    id: root

    property string tooltip
    property bool editable: false
    default property alias cellContent: holder.data
    signal edit

    enabled: root.editable
    implicitWidth: holderRow.implicitWidth + 8
    implicitHeight: holderRow.implicitHeight + 8
    ToolTip.visible: root.editable && root.hovered
    ToolTip.text: root.tooltip
    Accessible.name: root.tooltip
    onClicked: root.edit()

    // qmllint disable deferred-property-id
    background: Rectangle {
        radius: 6
        color: root.hovered && root.editable ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
    }
    contentItem: Item {
        implicitWidth: holderRow.implicitWidth
        implicitHeight: holderRow.implicitHeight
        RowLayout {
            id: holderRow
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Item {
                id: holder
                implicitWidth: childrenRect.width
                implicitHeight: childrenRect.height
            }
            TvIcon {
                visible: root.editable
                name: "edit"
                size: 13
                color: TvThemeX.tv.faint
            }
        }
    }
    // qmllint enable deferred-property-id
}
