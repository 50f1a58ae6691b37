import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Widgets

// One tab of the product form: a scrolling list, at most 720 wide and centred, 16 at the sides,
// 12 above and 120 below; the page error ends it. Dragging it hides the keyboard.
Flickable {
    id: root

    default property alias content: column.data
    property string error

    contentWidth: width
    contentHeight: column.implicitHeight + 12 + 120
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}
    // qmllint disable
    onMovementStarted: Qt.inputMethod.hide()
    // qmllint enable

    ColumnLayout {
        id: column
        width: Math.min(720, root.width - 32)
        x: (root.width - width) / 2
        y: 12
        spacing: 0
    }

    // Moved after the tab's own content once that is in.
    Component.onCompleted: banner.parent = column

    TvBanner {
        id: banner
        Layout.fillWidth: true
        visible: root.error.length > 0
        text: root.error
        tone: TvBannerTone.error
    }
}
