import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The Pack tab: the switch that makes the product a pack, its components with their
// quantity per pack, and the button that adds one.
FormTabPage {
    id: root

    required property ProductFormPageState form

    error: root.form.pageError

    function amountOnly(previous, next) {
        return /^[0-9.,]*$/.test(next) ? next : previous
    }

    FormSection {
        spacing: 0
        SwitchRow {
            objectName: "isPack"
            iconName: "inventory_2"
            title: L10n.packTitle
            subtitle: L10n.packHint
            isOn: root.form.isPack
            onFlipped: checked => root.form.isPack = checked
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            visible: root.form.isPack
            spacing: 8
            // qmllint disable unqualified
            Repeater {
                model: root.form.pack
                RowLayout {
                    id: component
                    required property int index
                    required property string name
                    required property string qty
                    required property string unit
                    Layout.fillWidth: true
                    spacing: 12
                    TvText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: component.name
                        textStyle: TvThemeX.text.bodyLarge
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                    }
                    TvTextField {
                        objectName: "packQty"
                        Layout.preferredWidth: 104
                        Layout.maximumWidth: 104
                        Layout.fillWidth: false
                        Layout.alignment: Qt.AlignTop
                        label: L10n.packQty
                        keyboardType: "decimal"
                        textDirection: "ltr"
                        inputFormatter: root.amountOnly
                        text: component.qty
                        input.horizontalAlignment: TextInput.AlignHCenter
                        validator: text => root.form.fieldError("packQty", text)
                        onEdited: text => root.form.setPackQty(component.index, text)
                        below: Component {
                            TvText {
                                topPadding: 2
                                horizontalAlignment: Text.AlignHCenter
                                text: L10n.messages.text(StockLook.unitLabelKey(component.unit))
                                textStyle: TvThemeX.text.bodySmall
                                color: TvThemeX.tv.muted
                                elide: Text.ElideRight
                            }
                        }
                    }
                    ToolButton {
                        objectName: "removePackComponent"
                        Layout.alignment: Qt.AlignVCenter
                        implicitWidth: 48
                        implicitHeight: 48
                        ToolTip.visible: hovered
                        ToolTip.text: L10n.delete_
                        Accessible.name: L10n.delete_
                        onClicked: root.form.removePackComponent(component.index)
                        contentItem: TvIcon {
                            name: "close"
                            size: 22
                            color: TvThemeX.tv.danger
                        }
                    }
                }
            }
            // qmllint enable unqualified
            TvText {
                Layout.fillWidth: true
                visible: root.form.pack.count === 0
                horizontalAlignment: Text.AlignLeft
                text: L10n.packEmpty
                textStyle: TvThemeX.text.bodyMedium
                color: TvThemeX.tv.muted
            }
            Button {
                id: addToPack
                objectName: "addToPack"
                Layout.alignment: Qt.AlignLeft
                Layout.topMargin: 4
                flat: false
                highlighted: false
                implicitHeight: 48
                text: L10n.packAdd
                icon.source: ""
                onClicked: root.form.addToPack()
                contentItem: RowLayout {
                    spacing: 8
                    TvIcon {
                        name: "add"
                        size: 20
                        color: TvThemeX.colors.primary
                    }
                    TvText {
                        text: L10n.packAdd
                        textStyle: TvThemeX.text.labelLarge
                        color: TvThemeX.colors.primary
                    }
                }
                background: Rectangle {
                    radius: 24
                    color: addToPack.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
                    border.width: 1
                    border.color: TvThemeX.colors.outline
                }
            }
        }
    }
}
