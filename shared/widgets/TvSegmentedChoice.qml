import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme

// A segmented choice without check marks: one segment per option ({value, label}), exactly the
// one of the current value selected. Choosing a segment reports its value.
Rectangle {
    id: root

    property var options: []
    property var current
    property string namePrefix

    signal chosen(var value)

    implicitHeight: 44
    implicitWidth: row.implicitWidth
    radius: height / 2
    color: "transparent"
    border.width: 1
    border.color: TvThemeX.colors.outline

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0
        // qmllint disable unqualified
        Repeater {
            model: root.options
            AbstractButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: modelData.value === root.current
                objectName: root.namePrefix + String(modelData.value)
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                implicitWidth: label.implicitWidth + 32
                focusPolicy: Qt.StrongFocus
                checkable: false
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.label
                Accessible.checked: selected
                onClicked: root.chosen(modelData.value)
                background: Rectangle {
                    radius: root.radius
                    color: segment.selected ? TvThemeX.colors.primaryContainer : segment.hovered || segment.visualFocus ? Qt.rgba(TvThemeX.colors.primary.r, TvThemeX.colors.primary.g, TvThemeX.colors.primary.b, 0.06) : "transparent"
                    Rectangle {
                        visible: segment.index > 0
                        width: 1
                        height: parent.height
                        color: TvThemeX.colors.outline
                        anchors.left: parent.left
                    }
                }
                // qmllint disable deferred-property-id
                contentItem: TvText {
                    id: label
                    text: segment.modelData.label
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    textStyle: TvThemeX.text.labelLarge
                    weight: segment.selected ? 700 : 500
                    color: segment.selected ? TvThemeX.colors.onPrimaryContainer : TvThemeX.colors.onSurface
                    elide: Text.ElideRight
                }
            }
        }
    }
}
