import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// An outlined button with an icon, sharing its row with its neighbours.
Button {
    id: root

    property string iconName
    property string label

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    implicitHeight: 48
    Accessible.name: root.label
    background: Rectangle {
        radius: 24
        color: root.down ? Qt.rgba(0.5, 0.5, 0.5, 0.1) : root.hovered || root.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.05) : "transparent"
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? TvThemeX.colors.primary : TvThemeX.colors.outline
    }
    // qmllint disable deferred-property-id
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            TvIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconName
                size: 20
                color: TvThemeX.colors.primary
            }
            TvText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                textStyle: TvThemeX.text.labelLarge
                weight: 600
                color: TvThemeX.colors.primary
                maximumLineCount: 1
            }
        }
    }
    // qmllint enable deferred-property-id
}
