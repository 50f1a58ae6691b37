import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// A popup shown as a dialog: at most 560 wide on windows from 1024, 720 otherwise, at most 88 %
// of the window height; a tap outside does not close it. It turns tight for good once the
// keyboard leaves less than 420 pixels.
Popup {
    id: root

    property Component builder: null
    property string closeTooltip
    readonly property alias layout: layout
    readonly property Item frame: closable
    signal finished(var value)

    TvPopupLayout {
        id: layout
        windowWidth: root.parent ? root.parent.width : NaN
        windowHeight: root.parent ? root.parent.height : 0
        keyboardHeight: TvKeyboard.height
    }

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
    // Keys go to the popup while it is open: Escape closes it and its fields take the typing.
    focus: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    clip: true
    anchors.centerIn: parent
    width: Math.min(layout.maxWidth, (parent ? parent.width : 0) - 2 * layout.horizontalMargin)
    height: Math.min(layout.maxHeight, (parent ? parent.height : 0) - 2 * layout.verticalMargin, scroller.contentHeight)
    onClosed: finished(priv.value)

    QtObject {
        id: priv
        property var value
    }

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: TvMotion.reduced ? 0 : 150
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: TvMotion.reduced ? 0 : 100
        }
    }

    background: Rectangle {
        radius: 16
        color: TvThemeX.colors.surface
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
            tight: layout.tight
            builder: root.builder
            closeTooltip: root.closeTooltip
            kind: "dialog"
            onCloseRequested: value => {
                priv.value = value
                root.close()
            }
        }
    }
}
