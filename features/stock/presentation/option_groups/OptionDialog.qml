import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// "Add an option" / "Edit option": a name and an extra price (empty for free). Save answers
// {name, price} as typed, the delete button "delete" (existing options only), cancel and Esc
// nothing. Enter in the name goes to the price, Enter in the price saves.
TvFieldDialog {
    id: root

    objectName: "optionDialog"
    maxWidth: 440
    // Keys go to the dialog, not to the editor below: Esc closes the dialog only.
    focus: true
    // A dimmer without the kit's fading: inside the editor, the kit's faded one outlives its
    // popup when the window closes with the dialog open.
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }
    title: root.position < 0 ? L10n.optionAdd : L10n.optionEdit

    // The option's position, -1 for a new one.
    property int position: -1
    property string startName
    property string startPrice
    property bool settled: false
    signal answered(int position, var answer)

    property TvTextField nameField: null
    property TvTextField priceField: null

    function openFor(position, texts) {
        root.position = position
        root.startName = texts.name || ""
        root.startPrice = texts.price || ""
        root.settled = false
        if (root.nameField)
            root.nameField.text = root.startName
        if (root.priceField)
            root.priceField.text = root.startPrice
        root.open()
    }
    function finish(answer) {
        if (root.settled)
            return
        root.settled = true
        root.answered(root.position, answer)
        // The texts typed are let go.
        if (root.nameField)
            root.nameField.text = ""
        if (root.priceField)
            root.priceField.text = ""
        root.close()
    }
    function saveOption() {
        root.finish({ "name": root.nameField ? root.nameField.text : "", "price": root.priceField ? root.priceField.text : "" })
    }

    onOpened: {
        if (root.nameField)
            root.nameField.input.forceActiveFocus()
    }
    onRejected: root.finish(null)
    onClosed: root.finish(null)

    // qmllint disable unqualified
    contentComponent: Component {
        ColumnLayout {
            // As wide as the window lets the dialog be, its side margins taken off.
            implicitWidth: Math.min(352, (root.parent ? root.parent.width : 400) - 2 * root.layout.horizontalMargin - 48)
            spacing: 16
            TvTextField {
                objectName: "optionName"
                Layout.fillWidth: true
                label: L10n.name
                hint: L10n.optionNameHint
                textCapitalization: "sentences"
                textInputAction: "next"
                Component.onCompleted: {
                    root.nameField = this
                    text = root.startName
                    input.forceActiveFocus()
                }
            }
            TvTextField {
                objectName: "optionPrice"
                Layout.fillWidth: true
                label: L10n.optionPrice
                hint: "0,00"
                keyboardType: "decimal"
                textDirection: "ltr"
                textInputAction: "done"
                inputFormatter: (previous, next) => next.replace(/[^0-9.,]/g, "")
                below: Component {
                    TvText {
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: 4
                        text: L10n.optionPriceHelp
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.muted
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                    }
                }
                Component.onCompleted: {
                    root.priceField = this
                    text = root.startPrice
                }
                onSubmitted: root.saveOption()
            }
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        objectName: "optionDelete"
        visible: root.position >= 0
        danger: true
        label: L10n.delete_
        onClicked: root.finish("delete")
    }
    TextActionButton {
        label: L10n.cancel
        onClicked: root.finish(null)
    }
    TextActionButton {
        objectName: "optionSave"
        label: L10n.save
        onClicked: root.saveOption()
    }
}
