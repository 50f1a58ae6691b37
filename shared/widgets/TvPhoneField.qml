import QtQuick
import QtQuick.Controls
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// A phone number with its country picker. Typing keeps digits, "+" and spaces, at most 20
// characters. Picking a country sets the process-wide dialling code at once.
TvTextField {
    id: root

    // The hint for Moroccan numbers and the picker's tooltip.
    property string moroccanHint: L10n.phoneHint
    property string pickerTooltip: L10n.pickCountry
    readonly property alias countryModel: country

    // The newly picked dialling code.
    signal countryChanged(string code)

    keyboardType: "phone"
    textInputAction: "next"
    autofillHints: ["telephoneNumber"]
    textCapitalization: "none"
    textDirection: "ltr"
    hint: country.showsMoroccanHint ? moroccanHint : ""
    inputFormatter: (previous, next) => TvFields.filterPhone(previous, next)

    TvPhoneCountry {
        id: country
        onPicked: code => root.countryChanged(code)
    }

    // The field's Loader makes the decoration in this file's context, where root is known.
    // qmllint disable unqualified
    prefix: Component {
        AbstractButton {
            id: picker
            objectName: "countryPicker"
            implicitHeight: 48
            implicitWidth: pickerRow.implicitWidth + 20
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            ToolTip.visible: hovered && root.pickerTooltip.length > 0
            ToolTip.text: root.pickerTooltip
            Accessible.name: root.pickerTooltip
            onClicked: menu.open()

            contentItem: Item {}

            Row {
                id: pickerRow
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: country.flag
                    font.pixelSize: 16
                    textFormat: Text.PlainText
                }
                TvText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: country.dialLabel
                    textStyle: TvThemeX.text.bodyLarge
                    weight: 600
                    color: TvThemeX.tv.muted
                }
                TvIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow_drop_down"
                    size: 18
                    color: TvThemeX.tv.muted
                }
                Item {
                    width: 4
                    height: 1
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: 24
                    color: TvThemeX.tv.line
                }
            }

            Menu {
                id: menu
                y: picker.height
                font: TvThemeX.text.bodyMedium.font
                background: Rectangle {
                    implicitWidth: 260
                    radius: 12
                    color: TvThemeX.colors.surface
                    border.width: 1
                    border.color: TvThemeX.tv.line
                }
                Repeater {
                    model: country.countries
                    MenuItem {
                        required property var modelData
                        text: modelData.label
                        checkable: true
                        checked: modelData.code === country.code
                        onTriggered: country.pick(modelData.code)
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
