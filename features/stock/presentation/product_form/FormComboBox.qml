import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// A caption over a drop-down of {value, text, icon} entries, showing the entry of `value`.
ColumnLayout {
    id: root

    property string label
    property var entries: []
    property var value
    readonly property alias box: box
    signal chosen(var value)

    function indexOf(value, entries) {
        for (let i = 0; i < entries.length; ++i) {
            if (entries[i].value === value)
                return i
        }
        return -1
    }

    spacing: 6
    Layout.fillWidth: true

    TvText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        visible: root.label.length > 0
        text: root.label
        textStyle: TvThemeX.text.labelLarge
        elide: Text.ElideRight
    }

    ComboBox {
        id: box
        Layout.fillWidth: true
        implicitHeight: 48
        model: root.entries
        textRole: "text"
        valueRole: "value"
        Accessible.name: root.label
        // Follows the value whenever it or the entries change, also after an entry that does
        // not set it (such as one that opens a dialog).
        currentIndex: root.indexOf(root.value, root.entries)
        displayText: currentIndex >= 0 ? root.entries[currentIndex].text : ""
        font: TvThemeX.text.bodyLarge.font
        // As the form's other fields: filled, the chosen entry from the start of the line.
        background: Rectangle {
            radius: 8
            color: TvThemeX.controls.inputFill
            border.width: box.activeFocus ? 1.5 : TvThemeX.controls.inputBorderWidth
            border.color: box.activeFocus ? TvThemeX.colors.primary : TvThemeX.controls.inputBorder
        }
        contentItem: TvText {
            leftPadding: box.mirrored ? box.indicator.width + 8 : 16
            rightPadding: box.mirrored ? 16 : box.indicator.width + 8
            text: box.displayText
            textStyle: TvThemeX.text.bodyLarge
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        // Popups live in the window's overlay, outside the root view and its theme: this one
        // takes the direction, the Material theme and colours and the face itself.
        popup: Popup {
            y: box.height
            width: box.width
            // qmllint enable unqualified
            implicitHeight: Math.min(contentItem.implicitHeight + 16, 360)
            padding: 8
            Material.theme: TvThemeX.dark ? Material.Dark : Material.Light
            Material.primary: TvThemeX.colors.primary
            Material.accent: TvThemeX.colors.primary
            Material.background: TvThemeX.colors.surface
            Material.foreground: TvThemeX.colors.onSurface
            font: TvThemeX.text.bodyMedium.font
            contentItem: ListView {
                LayoutMirroring.enabled: L10n.rightToLeft
                LayoutMirroring.childrenInherit: true
                clip: true
                implicitHeight: contentHeight
                model: box.popup.visible ? box.delegateModel : null
                currentIndex: box.highlightedIndex
                ScrollIndicator.vertical: ScrollIndicator {}
            }
            background: Rectangle {
                radius: 8
                color: TvThemeX.colors.surfaceContainerHigh
                border.width: 1
                border.color: TvThemeX.colors.outlineVariant
            }
        }
        onActivated: index => {
            root.chosen(root.entries[index].value)
            box.currentIndex = Qt.binding(() => root.indexOf(root.value, root.entries))
        }

        // qmllint disable unqualified
        delegate: ItemDelegate {
            id: entry
            required property var modelData
            required property int index
            width: box.width
            implicitHeight: 48
            // qmllint disable unqualified
            highlighted: box.highlightedIndex === index
            // qmllint enable unqualified
            contentItem: RowLayout {
                spacing: 12
                TvIcon {
                    visible: (entry.modelData.icon || "").length > 0
                    name: entry.modelData.icon || ""
                    size: 20
                    color: TvThemeX.colors.primary
                }
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: entry.modelData.text
                    textStyle: TvThemeX.text.bodyLarge
                    color: (entry.modelData.icon || "").length > 0 ? TvThemeX.colors.primary : TvThemeX.colors.onSurface
                    elide: Text.ElideRight
                }
            }
        }
    }
}
