import QtQuick
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// "Delete n product(s)?": yes only through the danger button.
TvFieldDialog {
    id: root

    objectName: "deleteProductsDialog"
    maxWidth: 440

    property int count: 0
    property bool answered: false
    signal answer(bool yes)

    function ask(count) {
        root.count = count
        root.title = L10n.messages.deleteProductsTitle(count)
        root.answered = false
        root.open()
    }
    function finish(yes) {
        if (root.answered)
            return
        root.answered = true
        root.answer(yes)
        root.close()
    }
    onRejected: root.finish(false)
    onClosed: root.finish(false)

    // qmllint disable unqualified
    contentComponent: Component {
        TvText {
            horizontalAlignment: Text.AlignLeft
            text: L10n.archiveProductBody
            textStyle: TvThemeX.text.bodyMedium
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        label: L10n.cancel
        onClicked: root.finish(false)
    }
    StockFilledButton {
        objectName: "deleteProductsConfirm"
        danger: true
        label: L10n.delete_
        onClicked: root.finish(true)
    }
}
