import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme

// qmllint disable deferred-property-id

// A sheet from the bottom of the window, at most 640 wide and centred, as tall as its content;
// Esc or a tap outside dismisses it. Its content goes in its default property; `title` heads it.
Popup {
    id: root

    property string title
    default property alias content: column.data

    parent: Overlay.overlay
    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(parent ? parent.width : 0, 640)
    x: ((parent ? parent.width : 0) - width) / 2
    height: Math.min(parent ? parent.height - 24 : 0, scroller.contentHeight + 8)
    y: (parent ? parent.height : 0) - height

    // Popups live in the window's overlay, outside the root view's theme and direction.
    Material.theme: TvThemeX.dark ? Material.Dark : Material.Light
    Material.primary: TvThemeX.colors.primary
    Material.accent: TvThemeX.colors.primary
    Material.background: TvThemeX.colors.surface
    Material.foreground: TvThemeX.colors.onSurface
    font: TvThemeX.text.bodyMedium.font
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }

    background: Rectangle {
        color: TvThemeX.colors.surface
        radius: 20
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
    }

    contentItem: Flickable {
        id: scroller
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true
        contentWidth: width
        contentHeight: body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: body
            width: scroller.width
            spacing: 0

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 10
                implicitWidth: 36
                implicitHeight: 4
                radius: 2
                color: TvThemeX.tv.line
            }
            TvText {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 16
                Layout.bottomMargin: 12
                visible: root.title.length > 0
                text: root.title
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                horizontalAlignment: Text.AlignLeft
            }
            ColumnLayout {
                id: column
                Layout.fillWidth: true
                Layout.bottomMargin: 16
                spacing: 0
            }
        }
    }
}
