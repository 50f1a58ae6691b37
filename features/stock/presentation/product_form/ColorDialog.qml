import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The custom colour: a preview, the hue strip, and hue, vividness and lightness sliders.
// Closes with the colour through `chosen`, or with nothing.
TvFieldDialog {
    id: root

    signal chosen(double argb)

    objectName: "colorDialog"
    title: L10n.productColorCustom
    maxWidth: 408

    // The colour it opens on (a number, or null for the first swatch).
    function openOn(argb) {
        root.mix.start(argb === null || argb === undefined ? -1 : argb)
        open()
    }
    onAccepted: root.chosen(root.mix.resultValue())

    readonly property ColorDialogState mix: ColorDialogState {}

    // qmllint disable unqualified
    contentComponent: Component {
        ColumnLayout {
            implicitWidth: 360
            spacing: 10
            Keys.onReturnPressed: root.accept()
            Keys.onEnterPressed: root.accept()

            Rectangle {
                objectName: "colorPreview"
                Layout.fillWidth: true
                implicitHeight: 64
                radius: 12
                readonly property color tone: root.mix.color
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.13)
                border.width: 2
                border.color: tone
                TvText {
                    anchors.centerIn: parent
                    text: "ABC"
                    textStyle: TvThemeX.text.titleLarge
                    weight: 800
                    color: parent.tone
                }
            }
            Rectangle {
                Layout.fillWidth: true
                // Under the sliders' tracks: past the 96 of the label, the 12 between and the
                // slider's own 6 of padding (the layout mirrors the margins on right-to-left
                // screens).
                Layout.leftMargin: 114
                Layout.rightMargin: 6
                Layout.topMargin: 6
                implicitHeight: 10
                radius: 5
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0 / 6; color: root.mix.hueStrip[L10n.rightToLeft ? 6 : 0] }
                    GradientStop { position: 1 / 6; color: root.mix.hueStrip[L10n.rightToLeft ? 5 : 1] }
                    GradientStop { position: 2 / 6; color: root.mix.hueStrip[L10n.rightToLeft ? 4 : 2] }
                    GradientStop { position: 3 / 6; color: root.mix.hueStrip[3] }
                    GradientStop { position: 4 / 6; color: root.mix.hueStrip[L10n.rightToLeft ? 2 : 4] }
                    GradientStop { position: 5 / 6; color: root.mix.hueStrip[L10n.rightToLeft ? 1 : 5] }
                    GradientStop { position: 6 / 6; color: root.mix.hueStrip[L10n.rightToLeft ? 0 : 6] }
                }
            }
            Repeater {
                model: [
                    { "name": "hue", "label": L10n.colorHue, "to": 360 },
                    { "name": "saturation", "label": L10n.colorVivid, "to": 1 },
                    { "name": "lightness", "label": L10n.colorLight, "to": 0.6 }
                ]
                RowLayout {
                    id: sliderRow
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 12
                    TvText {
                        Layout.preferredWidth: 96
                        horizontalAlignment: Text.AlignLeft
                        text: sliderRow.modelData.label
                        textStyle: TvThemeX.text.bodySmall
                        elide: Text.ElideRight
                    }
                    Slider {
                        objectName: "colorSlider_" + sliderRow.modelData.name
                        Layout.fillWidth: true
                        from: 0
                        to: sliderRow.modelData.to
                        value: Math.min(sliderRow.modelData.to, root.mix[sliderRow.modelData.name])
                        Accessible.name: sliderRow.modelData.label
                        onMoved: root.mix[sliderRow.modelData.name] = value
                    }
                }
            }
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        label: L10n.cancel
        onClicked: root.reject()
    }
    TextActionButton {
        objectName: "colorSave"
        label: L10n.save
        onClicked: root.accept()
    }
}
