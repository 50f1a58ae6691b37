import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// The outlined button of the form's bottom bar: an icon and a label that wraps onto a second
// line rather than being cut when the bar is narrow.
Button {
    id: root

    property string iconName
    property string label

    implicitHeight: 48
    padding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    Accessible.name: root.label
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    background: Rectangle {
        radius: 8
        color: root.down ? Qt.rgba(0.5, 0.5, 0.5, 0.1) : root.hovered || root.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.05) : "transparent"
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? TvThemeX.colors.primary : TvThemeX.colors.outline
        opacity: root.enabled ? 1 : 0.4
    }
    // qmllint disable deferred-property-id
    contentItem: Item {
        RowLayout {
            anchors.centerIn: parent
            spacing: 8
            opacity: root.enabled ? 1 : 0.4
            TvIcon {
                name: root.iconName
                size: 20
                color: TvThemeX.colors.primary
            }
            TvText {
                // At most the room beside the icon: a longer label takes two lines.
                Layout.preferredWidth: Math.min(implicitWidth, root.width - 16 - 28)
                text: root.label
                textStyle: TvThemeX.text.labelLarge
                weight: 600
                color: TvThemeX.colors.primary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
    // qmllint enable deferred-property-id
}
