import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// A filter chip of the sales history: an icon and a label; while selected, a delete button
// that clears the filter.
AbstractButton {
    id: root

    property string iconName
    property string label
    property bool selected: false

    signal cleared

    implicitWidth: content.implicitWidth + 24
    implicitHeight: 40
    Accessible.role: Accessible.Button
    Accessible.name: label
    focusPolicy: Qt.StrongFocus

    background: Rectangle {
        radius: 8
        color: root.selected ? TvThemeX.colors.primaryContainer : TvThemeX.controls.chipBackground
        border.width: root.visualFocus ? 2 : 1
        border.color: root.selected || root.visualFocus ? TvThemeX.colors.primary : TvThemeX.colors.outlineVariant
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: TvThemeX.colors.onSurface
            opacity: root.pressed ? 0.10 : root.hovered ? 0.04 : 0
        }
    }
    // qmllint disable deferred-property-id
    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: 40
        RowLayout {
            id: content
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            TvIcon {
                name: root.iconName
                size: 18
                color: root.selected ? TvThemeX.colors.onPrimaryContainer : TvThemeX.colors.primary
            }
            TvText {
                Layout.maximumWidth: 180
                text: root.label
                textStyle: TvThemeX.text.labelLarge
                weight: root.selected ? 600 : 500
                elide: Text.ElideRight
                color: root.selected ? TvThemeX.colors.onPrimaryContainer : TvThemeX.colors.onSurface
            }
            ToolButton {
                objectName: "chipClear"
                visible: root.selected
                implicitWidth: 28
                implicitHeight: 28
                padding: 0
                Accessible.name: L10n.delete_
                onClicked: root.cleared()
                contentItem: TvIcon {
                    name: "cancel"
                    size: 18
                    color: TvThemeX.colors.onPrimaryContainer
                }
            }
        }
    }
    // qmllint enable deferred-property-id
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
