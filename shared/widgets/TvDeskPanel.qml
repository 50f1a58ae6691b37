import QtQuick
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// A bordered box of a desktop page, with an optional title row (icon, title, trailing).
Rectangle {
    id: root

    property string title
    property string icon
    property Component trailing: null
    default property alias content: body.data

    implicitWidth: column.implicitWidth + 32
    implicitHeight: column.implicitHeight + 32
    color: TvDesk.surface
    border.width: 1
    border.color: TvDesk.line
    radius: 12

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            visible: root.title.length > 0
            spacing: 0

            TvIcon {
                visible: root.icon.length > 0
                Layout.rightMargin: 8
                name: root.icon
                size: 20
                color: TvThemeX.colors.primary
            }
            TvText {
                Layout.fillWidth: true
                text: root.title
                textStyle: TvThemeX.text.titleMedium
                elide: Text.ElideRight
            }
            Loader {
                visible: root.trailing !== null
                sourceComponent: root.trailing
            }
        }

        // The child takes the panel's width and its own height.
        Item {
            id: body
            Layout.fillWidth: true
            implicitWidth: {
                let w = 0
                for (let i = 0; i < children.length; ++i)
                    w = Math.max(w, children[i].implicitWidth)
                return w
            }
            implicitHeight: childrenRect.height
            onChildrenChanged: {
                for (let i = 0; i < children.length; ++i)
                    children[i].width = Qt.binding(() => body.width)
            }
        }
    }
}
