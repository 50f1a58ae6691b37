import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// A switch with its title and explanation, and an icon at its start when given; a tap on the
// row switches it.
ItemDelegate {
    id: root

    property string iconName
    property string title
    property string subtitle
    property bool on: false
    signal switched(bool on)

    implicitHeight: Math.max(64, implicitContentHeight + 20)
    leftPadding: 16
    rightPadding: 12
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.checked: on
    onClicked: switched(!on)
    background: Rectangle {
        radius: 12
        color: root.hovered || root.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
    }
    contentItem: RowLayout {
        spacing: 14
        TvIconTile {
            visible: root.iconName.length > 0
            Layout.alignment: Qt.AlignTop
            icon: root.iconName
            size: 40
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: root.title
                textStyle: TvThemeX.text.titleSmall
                weight: 600
                wrapMode: Text.Wrap
            }
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                visible: root.subtitle.length > 0
                text: root.subtitle
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
        }
        Switch {
            objectName: "settingSwitch"
            Layout.alignment: Qt.AlignVCenter
            checked: root.on
            focusPolicy: Qt.NoFocus
            Accessible.ignored: true
            // The press moved the switch without changing `on`: show `on` again at once, so a
            // change refused or still being decided (a manager's PIN) does not leave it flipped.
            onToggled: {
                const wanted = checked
                checked = Qt.binding(() => root.on)
                root.switched(wanted)
            }
        }
    }
}
