import QtQuick

// Its children side by side with equal widths, 16 pixels apart, all as tall as the tallest;
// 16 pixels below.
Item {
    id: root

    default property list<Item> cards
    readonly property real cardHeight: {
        let h = 0
        for (let i = 0; i < cards.length; ++i)
            h = Math.max(h, cards[i].implicitHeight)
        return h
    }

    implicitWidth: cards.length * 160 + Math.max(0, cards.length - 1) * 16
    implicitHeight: cardHeight + 16

    Item {
        id: holder
        width: root.width
        height: root.cardHeight
    }

    function place() {
        const n = cards.length
        if (n === 0)
            return
        const w = (width - 16 * (n - 1)) / n
        const mirrored = LayoutMirroring.enabled
        for (let i = 0; i < n; ++i) {
            const c = cards[i]
            c.parent = holder
            c.width = w
            c.height = Qt.binding(() => root.cardHeight)
            const x = i * (w + 16)
            c.x = mirrored ? width - x - w : x
            c.y = 0
        }
    }

    onWidthChanged: place()
    onCardsChanged: place()
    LayoutMirroring.onEnabledChanged: place()
    Component.onCompleted: place()
}
