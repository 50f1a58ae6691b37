import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// A chip of one choice with a button that removes it.
Rectangle {
    id: root

    property string label
    signal removed

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 36
    radius: 8
    color: TvThemeX.controls.chipBackground
    border.width: 1
    border.color: TvThemeX.colors.outlineVariant

    RowLayout {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        spacing: 2
        TvText {
            text: root.label
            textStyle: TvThemeX.text.labelLarge
        }
        ToolButton {
            objectName: "removeChoice"
            implicitWidth: 28
            implicitHeight: 28
            padding: 0
            ToolTip.visible: hovered
            ToolTip.text: L10n.delete_
            Accessible.name: L10n.delete_ + " " + root.label
            onClicked: root.removed()
            contentItem: TvIcon {
                name: "close"
                size: 16
                color: TvThemeX.colors.onSurfaceVariant
            }
        }
    }
}
