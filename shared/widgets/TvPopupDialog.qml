import QtQuick
import QtQuick.Controls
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

    modal: true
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
