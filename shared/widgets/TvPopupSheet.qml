import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// A popup shown as a sheet from the bottom, up to the full height; neither a tap outside nor a
// drag closes it.
Popup {
    id: root

    property Component builder: null
    property string closeTooltip
    readonly property Item frame: closable
    signal finished(var value)

    // Popups live in the window's overlay, outside the root view and its theme: they take the
    // direction, the Material theme and colours and the face themselves.
    Material.theme: TvThemeX.dark ? Material.Dark : Material.Light
    Material.primary: TvThemeX.colors.primary
    Material.accent: TvThemeX.colors.primary
    Material.background: TvThemeX.colors.surface
    Material.foreground: TvThemeX.colors.onSurface
    font: TvThemeX.text.bodyMedium.font
    // The page below darkens in both themes alike (the Material style would wash it out in
    // light grey in the dark theme).
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
        Behavior on opacity {
            NumberAnimation {
                duration: TvMotion.reduced ? 0 : 150
            }
        }
    }

    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    x: 0
    width: parent ? parent.width : 0
    height: Math.min(parent ? parent.height : 0, scroller.contentHeight + 16)
    y: (parent ? parent.height : 0) - height
    onClosed: finished(priv.value)

    QtObject {
        id: priv
        property var value
    }

    enter: Transition {
        NumberAnimation {
            property: "y"
            from: root.parent ? root.parent.height : 0
            duration: TvMotion.reduced ? 0 : 250
            easing.type: Easing.OutCubic
        }
    }

    // Rounded at the top only.
    background: Item {
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + 16
            radius: 16
            color: TvThemeX.colors.surface
        }
    }

    Flickable {
        anchors.fill: parent
        id: scroller
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true
        clip: true
        contentWidth: width
        contentHeight: closable.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        TvClosable {
            id: closable
            width: scroller.width
            height: implicitHeight
            tight: false
            builder: root.builder
            closeTooltip: root.closeTooltip
            kind: "sheet"
            onCloseRequested: value => {
                priv.value = value
                root.close()
            }
        }
    }
}
