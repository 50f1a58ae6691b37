import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// A button of the end-of-day page: outlined, or filled in the primary colour, with an icon; a
// spinner replaces the icon while busy, and presses do nothing then.
Button {
    id: root

    property string iconName
    property string label
    property bool filled: false
    property bool busy: false

    implicitHeight: 44
    leftPadding: 16
    rightPadding: 18
    Accessible.name: root.label
    onClicked: {
        if (!root.busy)
            root.activated()
    }
    signal activated

    background: Rectangle {
        radius: 22
        color: root.filled ? (root.down ? Qt.darker(TvThemeX.colors.primary, 1.1) : TvThemeX.colors.primary) : root.down ? Qt.rgba(0.5, 0.5, 0.5, 0.1) : root.hovered || root.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.05) : "transparent"
        border.width: root.filled ? 0 : root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? TvThemeX.colors.primary : TvThemeX.colors.outline
        opacity: root.enabled ? 1 : 0.5
    }
    // qmllint disable deferred-property-id
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 8
            TvSpinner {
                visible: root.busy
                implicitWidth: 18
                implicitHeight: 18
                strokeWidth: 2
                color: root.filled ? TvThemeX.colors.onPrimary : TvThemeX.colors.primary
            }
            TvIcon {
                visible: !root.busy
                name: root.iconName
                size: 20
                color: root.filled ? TvThemeX.colors.onPrimary : TvThemeX.colors.primary
            }
            TvText {
                text: root.label
                textStyle: TvThemeX.text.labelLarge
                weight: 600
                color: root.filled ? TvThemeX.colors.onPrimary : TvThemeX.colors.primary
            }
        }
    }
    // qmllint enable deferred-property-id
}
