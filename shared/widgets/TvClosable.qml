import QtQuick
import QtQuick.Controls
import Talvorin.Theme
import Talvorin.Widgets

// The body of a popup with its close button: above it at the end, or beside it when tight so
// that the form gets the height of the title row.
Item {
    id: root

    // Found by TvPopups.tvPopupTight and TvPopups.closePopup.
    readonly property bool tvPopupFrame: true
    property bool tight: false
    property Component builder: null
    property string closeTooltip
    // "dialog" or "sheet": what holds it.
    property string kind
    // The builder's view.
    readonly property var body: bodyLoader.item

    signal closeRequested(var value)
    function closeWith(value) {
        closeRequested(value)
    }

    implicitWidth: tight ? bodyLoader.implicitWidth + closeButton.implicitWidth : Math.max(bodyLoader.implicitWidth, closeButton.implicitWidth)
    implicitHeight: tight ? Math.max(bodyLoader.implicitHeight + 8, closeButton.implicitHeight) : closeButton.implicitHeight + bodyLoader.implicitHeight

    ToolButton {
        id: closeButton
        objectName: "popupClose"
        anchors.top: parent.top
        anchors.right: parent.right
        implicitWidth: 48
        implicitHeight: 48
        ToolTip.visible: hovered && root.closeTooltip.length > 0
        ToolTip.text: root.closeTooltip
        Accessible.name: root.closeTooltip
        onClicked: root.closeWith(undefined)
        contentItem: TvIcon {
            name: "close"
            size: 24
            color: TvThemeX.colors.onSurfaceVariant
        }
    }

    Loader {
        id: bodyLoader
        anchors.left: parent.left
        anchors.right: root.tight ? closeButton.left : parent.right
        y: root.tight ? 8 : closeButton.height
        sourceComponent: root.builder
    }
}
