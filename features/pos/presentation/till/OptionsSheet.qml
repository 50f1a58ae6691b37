pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The options sheet: each group's options as chips (a single group holds one choice at most),
// and the add button with the running total.
TillPopupBody {
    id: root

    required property OptionsSheetState sheet

    bodyWidth: 520
    spacing: 12

    TvText {
        Layout.fillWidth: true
        text: root.sheet.title
        textStyle: TvThemeX.text.titleLarge
        weight: 700
        elide: Text.ElideRight
    }
    Flickable {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(groups.implicitHeight, (root.Window.window ? root.Window.window.height * 0.85 : 600) - 160)
        contentHeight: groups.implicitHeight
        clip: true
        ColumnLayout {
            id: groups
            width: parent.width
            spacing: 12
            Repeater {
                model: root.sheet.groups
                ColumnLayout {
                    id: group
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 6
                    TvText {
                        Layout.fillWidth: true
                        text: group.modelData.heading
                        textStyle: TvThemeX.text.titleSmall
                        weight: 600
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: group.modelData.chips
                            Button {
                                font.capitalization: Font.MixedCase
                                required property var modelData
                                required property int index
                                checkable: true
                                checked: modelData.picked
                                text: (group.modelData.multiple && modelData.picked ? "✓ " : "") + modelData.label
                                onClicked: root.sheet.set(group.index, index, checked)
                            }
                        }
                    }
                }
            }
        }
    }
    TvPrimaryButton {
        objectName: "optionsAdd"
        Layout.fillWidth: true
        label: root.sheet.addLabel
        pressAction: () => {
            root.sheet.confirm()
            TvPopups.closePopup(root, true)
        }
    }
}
