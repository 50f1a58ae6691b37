import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme

// A labelled text of one to three lines, at most 160 characters, in the form's filled style.
// `edited` reports every change the user makes; `value` is what the page holds.
ColumnLayout {
    id: root

    property string label
    property string hint
    property string value
    signal edited(string text)

    spacing: 6

    TvText {
        horizontalAlignment: Text.AlignLeft
        Layout.fillWidth: true
        text: root.label
        textStyle: TvThemeX.text.labelLarge
    }
    TextArea {
        id: area
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(Math.max(contentHeight, font.pixelSize * 1.4) , font.pixelSize * 1.4 * 3) + topPadding + bottomPadding
        text: root.value
        placeholderText: root.hint
        wrapMode: TextEdit.Wrap
        font: TvThemeX.text.bodyLarge.font
        leftPadding: 16
        rightPadding: 16
        topPadding: 12
        bottomPadding: 12
        Accessible.name: root.label
        background: Rectangle {
            radius: 8
            color: TvThemeX.controls.inputFill
            border.width: area.activeFocus ? 1.5 : TvThemeX.controls.inputBorderWidth
            border.color: area.activeFocus ? TvThemeX.colors.primary : TvThemeX.controls.inputBorder
        }
        onTextChanged: {
            if (text.length > 160) {
                const at = cursorPosition
                text = text.substring(0, 160)
                cursorPosition = Math.min(at, 160)
                return
            }
            if (text !== root.value)
                root.edited(text)
        }
    }
}
