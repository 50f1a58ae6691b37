import QtQuick
import Talvorin.Widgets

// Holds a bottom action (as a rule a TvPrimaryButton): 16 pixels at the sides, 8 above and
// 12 below, lifted above the on-screen keyboard.
Item {
    id: root

    default property alias content: holder.data
    readonly property real keyboardHeight: TvKeyboard.height

    implicitWidth: {
        let w = 0
        for (let i = 0; i < holder.children.length; ++i)
            w = Math.max(w, holder.children[i].implicitWidth)
        return w + 32
    }
    implicitHeight: holder.childrenRect.height + 20 + keyboardHeight

    Item {
        id: holder
        x: 16
        y: 8
        width: root.width - 32
        height: childrenRect.height
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i)
                children[i].width = Qt.binding(() => holder.width)
        }
    }
}
