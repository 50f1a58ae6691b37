pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Talvorin.Theme
import Talvorin.Widgets

// A selector of two or more segments side by side, without check marks: the chosen one is
// filled. Arrow keys move between segments.
Rectangle {
    id: root

    // [{ icon, label }]
    property var segments: []
    property int current: 0

    signal selected(int index)

    implicitHeight: 44
    radius: 10
    color: "transparent"
    border.width: 1
    border.color: TvThemeX.controls.segmentedBorder

    Row {
        anchors.fill: parent
        anchors.margins: 3

        Repeater {
            model: root.segments

            AbstractButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool chosen: segment.index === root.current

                width: (root.width - 6) / Math.max(1, root.segments.length)
                height: parent.height
                checkable: false
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.label
                Accessible.checked: chosen
                onClicked: root.selected(segment.index)
                Keys.onLeftPressed: root.selected(Math.max(0, root.current - (segment.mirrored ? -1 : 1)))
                Keys.onRightPressed: root.selected(Math.min(root.segments.length - 1, root.current + (segment.mirrored ? -1 : 1)))

                background: Rectangle {
                    radius: 8
                    color: segment.chosen ? TvThemeX.colors.primaryContainer
                                          : segment.hovered ? TvThemeX.colors.surfaceContainer : "transparent"
                    border.width: segment.visualFocus ? 2 : 0
                    border.color: TvThemeX.colors.primary
                    Behavior on color {
                        ColorAnimation {
                            duration: TvMotion.reduced ? 0 : 150
                        }
                    }
                }
                contentItem: Item {}

                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    TvIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: segment.modelData.icon
                        size: 18
                        color: segment.chosen ? TvThemeX.colors.onPrimaryContainer : TvThemeX.tv.muted
                    }
                    TvText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, segment.width - 40)
                        text: segment.modelData.label
                        textStyle: TvThemeX.text.labelLarge
                        weight: segment.chosen ? 600 : 500
                        color: segment.chosen ? TvThemeX.colors.onPrimaryContainer : TvThemeX.colors.onSurface
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
