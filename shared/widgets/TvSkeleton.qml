pragma ComponentBehavior: Bound
import QtQuick
import Talvorin.Theme
import Talvorin.Widgets
import Talvorin.L10n

// The placeholder of a loading list: rows of grey blocks that pulse (still at 0.7 when motion
// is reduced). With withAppBar it fills a page under an empty title bar.
Item {
    id: root

    property int rows: 8
    property bool withAppBar: false
    // Read to screen readers; the caller gives the localized text.
    property string label: L10n.refresh

    readonly property color blockColor: TvThemeX.colors.surfaceContainerHighest
    readonly property var wideFractions: [0.62, 0.48, 0.74, 0.55]
    readonly property var narrowFractions: [0.34, 0.40, 0.28, 0.36]

    implicitWidth: 360
    implicitHeight: (withAppBar ? appBar.height : 0) + list.implicitHeight + 32
    clip: true

    Accessible.role: Accessible.Animation
    Accessible.name: label

    Rectangle {
        id: appBar
        visible: root.withAppBar
        width: parent.width
        height: root.withAppBar ? 56 : 0
        color: TvThemeX.tv.background
    }

    Column {
        id: list
        x: 16
        y: appBar.height + 16
        width: root.width - 32
        spacing: 16
        opacity: TvMotion.reduced ? 0.7 : pulse.value

        Repeater {
            model: root.rows

            Row {
                id: row
                required property int index
                width: list.width
                height: 40
                spacing: 12

                Rectangle {
                    width: 40
                    height: 40
                    radius: 10
                    color: root.blockColor
                }
                Column {
                    id: bars
                    // The room between the square and the end bar.
                    readonly property real room: row.width - 40 - 56 - 2 * row.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    width: room
                    spacing: 8
                    Rectangle {
                        width: bars.room * root.wideFractions[row.index % 4]
                        height: 12
                        radius: 6
                        color: root.blockColor
                    }
                    Rectangle {
                        width: bars.room * root.narrowFractions[row.index % 4]
                        height: 10
                        radius: 6
                        color: root.blockColor
                    }
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 56
                    height: 12
                    radius: 6
                    color: root.blockColor
                }
            }
        }
    }

    QtObject {
        id: pulse
        property real value: 1
    }

    SequentialAnimation {
        running: root.visible && !TvMotion.reduced
        loops: Animation.Infinite
        NumberAnimation {
            target: pulse
            property: "value"
            from: 0.45
            to: 1
            duration: 550
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            target: pulse
            property: "value"
            from: 1
            to: 0.45
            duration: 550
            easing.type: Easing.InOutQuad
        }
    }
}
