import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// Delegates reach the ids of this file, which qmllint of this Qt version does not follow.
// qmllint disable unqualified

// The category for the selected products: "No category" first, then each category. A tile
// answers "" (no category) or the category's id; a dismissal answers nothing.
StockSheet {
    id: root
    objectName: "categoryChoiceSheet"

    // {id, name} of each category.
    property var categories: []
    property bool answered: false
    // "No category" first.
    readonly property var choices: {
        const out = [{ "id": "", "name": L10n.noCategory }]
        for (let i = 0; i < root.categories.length; ++i)
            out.push(root.categories[i])
        return out
    }
    signal answer(var choice)

    title: L10n.changeCategory

    function ask(categories) {
        root.categories = categories
        root.answered = false
        root.open()
    }
    function finish(choice) {
        if (root.answered)
            return
        root.answered = true
        root.answer(choice)
        root.close()
    }
    onClosed: root.finish(null)

    Repeater {
        model: root.choices
        ItemDelegate {
            id: tile
            required property var modelData
            required property int index
            Layout.fillWidth: true
            implicitHeight: 52
            Accessible.name: tile.modelData.name
            onClicked: root.finish(tile.modelData.id)
            contentItem: RowLayout {
                spacing: 16
                TvIcon {
                    Layout.leftMargin: 8
                    name: tile.index === 0 ? "label_off" : "label"
                    size: 22
                    color: TvThemeX.colors.onSurfaceVariant
                }
                TvText {
                    Layout.fillWidth: true
                    text: tile.modelData.name
                    textStyle: TvThemeX.text.bodyLarge
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
