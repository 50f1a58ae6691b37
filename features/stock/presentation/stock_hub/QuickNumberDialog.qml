import QtQuick
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// One number to type (a counted stock, a new price): the title, the field (digits, "." and ","
// only, wholly selected at first), an optional help line. Save or Enter answers the text as
// typed; Cancel or any other way out answers nothing.
TvFieldDialog {
    id: root

    objectName: "quickNumberDialog"
    maxWidth: 420

    property string initial
    property string label
    property string help
    property TvTextField field: null
    property bool answered: false

    signal answer(var text)

    function ask(params) {
        root.title = params.title || ""
        root.initial = params.initial || ""
        root.label = params.label || ""
        root.help = params.help || ""
        root.answered = false
        root.open()
    }
    function finish(value) {
        if (root.answered)
            return
        root.answered = true
        root.answer(value)
        root.close()
    }

    onOpened: {
        if (root.field) {
            root.field.text = root.initial
            root.field.input.forceActiveFocus()
            root.field.input.selectAll()
        }
    }
    onRejected: root.finish(null)
    onClosed: root.finish(null)

    // qmllint disable unqualified
    contentComponent: Component {
        ColumnLayout {
            spacing: 12
            TvTextField {
                objectName: "quickNumberField"
                Layout.fillWidth: true
                label: root.label
                keyboardType: "decimal"
                textDirection: "ltr"
                textInputAction: "done"
                inputFormatter: (previous, next) => /^[0-9.,]*$/.test(next) ? next : previous
                Component.onCompleted: {
                    root.field = this
                    text = root.initial
                    input.forceActiveFocus()
                    input.selectAll()
                }
                onSubmitted: root.finish(text)
            }
            TvText {
                Layout.fillWidth: true
                visible: root.help.length > 0
                text: root.help
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        label: L10n.cancel
        onClicked: root.finish(null)
    }
    StockFilledButton {
        objectName: "quickNumberSave"
        label: L10n.save
        onClicked: root.finish(root.field ? root.field.text : "")
    }
}
