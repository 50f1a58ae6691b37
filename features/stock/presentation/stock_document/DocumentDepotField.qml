import QtQuick
import QtQuick.Layouts
import Talvorin.Theme

// A depot selector: the caption over a drop-down of the store's depots, with the message of
// a submission that found none chosen.
ColumnLayout {
    id: root

    property string label
    property var depots: []
    property string value
    property string errorText
    readonly property alias box: combo.box
    signal chosen(string value)

    Layout.fillWidth: true
    spacing: 4

    FormComboBox {
        id: combo
        Layout.fillWidth: true
        label: root.label
        entries: root.depots
        value: root.value
        onChosen: value => root.chosen(value)
    }
    TvText {
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        visible: root.errorText.length > 0
        horizontalAlignment: Text.AlignLeft
        text: root.errorText
        textStyle: TvThemeX.text.bodySmall
        color: TvThemeX.tv.danger
        wrapMode: Text.Wrap
    }
}
