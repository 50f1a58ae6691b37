import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// A switch with its title and subtitle; a tap anywhere on the row flips it.
ItemDelegate {
    id: root

    property string title
    property string subtitle
    property string iconName
    property bool isOn: false
    signal flipped(bool isOn)

    Layout.fillWidth: true
    padding: 0
    topPadding: 6
    bottomPadding: 6
    implicitHeight: Math.max(56, implicitContentHeight + topPadding + bottomPadding)
    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.checked: isOn
    focusPolicy: Qt.StrongFocus
    onClicked: root.flipped(!root.isOn)
    background: Rectangle {
        radius: 8
        color: root.hovered || root.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
    }

    contentItem: RowLayout {
        spacing: 14
        TvIcon {
            visible: root.iconName.length > 0
            name: root.iconName
            size: 24
            color: TvThemeX.colors.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: root.title
                textStyle: TvThemeX.text.bodyLarge
                wrapMode: Text.Wrap
                opacity: root.enabled ? 1 : 0.5
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                visible: root.subtitle.length > 0
                text: root.subtitle
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
        }
        Switch {
            checked: root.isOn
            enabled: root.enabled
            focusPolicy: Qt.NoFocus
            onToggled: {
                root.flipped(checked)
                // The row's value decides what shows, whatever the state made of the flip.
                checked = Qt.binding(() => root.isOn)
            }
        }
    }
}
