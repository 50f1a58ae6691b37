pragma ComponentBehavior: Bound
import QtQuick
import Talvorin.Widgets

// Its items, stretched to its width, enter one after the other with the delays of
// TvMotion.stagger; spacing pixels between the shown ones.
Column {
    id: root

    default property list<Item> items

    Repeater {
        model: root.items.length

        TvFadeIn {
            id: wrapper
            required property int index
            readonly property Item item: root.items[index]
            width: root.width
            // A hidden item takes no room (a column skips what has no height).
            height: item && item.visible ? item.height : 0
            delay: TvMotion.stagger(index)

            Component.onCompleted: {
                if (item) {
                    item.parent = wrapper.contentParent
                    item.width = Qt.binding(() => wrapper.width)
                }
            }
        }
    }
}
