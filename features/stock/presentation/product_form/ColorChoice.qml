import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The product's colour, for its tile when it has no photo: automatic, one of ten swatches, or
// a custom colour mixed in a dialog. The header shows the tile as it will look.
FormSection {
    id: root

    required property ProductFormPageState form
    signal customRequested

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        TvIcon {
            name: "palette"
            size: 24
            color: TvThemeX.colors.primary
        }
        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: L10n.productColorTitle
            textStyle: TvThemeX.text.titleSmall
            weight: 600
            elide: Text.ElideRight
        }
        TileSample {
            tone: root.form.shownColor
            initials: root.form.sampleInitials
        }
    }
    TvText {
        Layout.fillWidth: true
        Layout.topMargin: 8
        horizontalAlignment: Text.AlignLeft
        text: L10n.productColorHint
        textStyle: TvThemeX.text.bodySmall
        color: TvThemeX.tv.muted
        wrapMode: Text.Wrap
    }
    Flow {
        Layout.fillWidth: true
        Layout.topMargin: 12
        spacing: 8

        ChoiceChipWithCheck {
            objectName: "colorAuto"
            label: L10n.productColorAuto
            selected: root.form.color === null || root.form.color === undefined
            onClicked: root.form.color = null
        }
        // qmllint disable unqualified
        Repeater {
            model: root.form.swatches
            ColorSwatch {
                required property var modelData
                tone: modelData.color
                selected: modelData.selected
                onClicked: root.form.color = modelData.value
            }
        }
        // qmllint enable unqualified
        Button {
            id: custom
            objectName: "colorCustom"
            flat: false
            implicitHeight: 40
            leftPadding: 12
            rightPadding: 14
            Accessible.name: L10n.productColorCustom
            onClicked: root.customRequested()
            background: Rectangle {
                radius: 8
                color: TvThemeX.controls.chipBackground
                border.width: custom.visualFocus ? 2 : 1
                border.color: custom.visualFocus ? TvThemeX.colors.primary : TvThemeX.colors.outlineVariant
            }
            contentItem: RowLayout {
                spacing: 6
                TvIcon {
                    name: "colorize"
                    size: 18
                    color: root.form.customTinted ? root.form.shownColor : TvThemeX.colors.onSurfaceVariant
                }
                TvText {
                    text: L10n.productColorCustom
                    textStyle: TvThemeX.text.labelLarge
                }
            }
        }
    }
}
