pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme

// A two-part segmented button, without selection icon: the chosen part filled.
Item {
    id: root

    // [{value, label}]
    property var choices: []
    property string value
    signal chosen(string value)

    implicitWidth: row.implicitWidth
    implicitHeight: 44

    Rectangle {
        anchors.fill: parent
        radius: 22
        color: "transparent"
        border.width: 1
        border.color: TvThemeX.controls.segmentedBorder
    }

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 0
        Repeater {
            model: root.choices
            AbstractButton {
                id: part
                required property var modelData
                required property int index
                readonly property bool selected: modelData.value === root.value
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitWidth: implicitContentWidth + 40
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.label
                Accessible.checked: selected
                onClicked: if (!selected) root.chosen(modelData.value)
                Keys.onReturnPressed: clicked()
                background: Rectangle {
                    radius: 22
                    color: part.selected ? TvThemeX.colors.secondaryContainer : "transparent"
                    border.width: part.visualFocus ? 2 : 0
                    border.color: TvThemeX.colors.primary
                    Rectangle {
                        anchors.fill: parent
                        radius: 22
                        color: TvThemeX.colors.onSurface
                        opacity: part.pressed ? 0.10 : part.hovered ? 0.04 : 0
                    }
                }
                contentItem: TvText {
                    text: part.modelData.label
                    textStyle: TvThemeX.text.labelLarge
                    weight: 600
                    color: part.selected ? TvThemeX.colors.onSecondaryContainer : TvThemeX.colors.onSurface
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
