import QtQuick
import Talvorin.Widgets

// Press feedback for cards and tiles: while pressed the content shrinks to pressedScale and
// dims to 0.92 (no shrinking when motion is reduced). Without tapAction and longPressAction it
// shows no feedback and is announced as a disabled button.
Item {
    id: root

    default property alias content: holder.data
    // Functions, or null.
    property var tapAction: null
    property var longPressAction: null
    property real pressedScale: 0.97
    // A selection click on tap: desktops have none, so it only documents the intent.
    property bool haptic: false

    readonly property bool interactive: typeof tapAction === "function" || typeof longPressAction === "function"
    readonly property bool pressed: priv.pressed

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Accessible.role: Accessible.Button
    Accessible.onPressAction: root.tap()

    function tap() {
        const f = root.tapAction
        if (typeof f === "function")
            f()
    }

    QtObject {
        id: priv
        property bool pressed: false
        function setPressed(value) {
            if (pressed !== value)
                pressed = value
        }
    }

    Item {
        id: holder
        anchors.fill: parent
        scale: priv.pressed && !TvMotion.reduced ? root.pressedScale : 1
        opacity: priv.pressed ? 0.92 : 1

        Behavior on scale {
            NumberAnimation {
                duration: 140
                easing.type: Easing.OutQuint
            }
        }
        Behavior on opacity {
            NumberAnimation {
                duration: 140
            }
        }
    }

    // The whole area reacts, also where the content paints nothing.
    MouseArea {
        anchors.fill: parent
        enabled: root.interactive
        onPressed: priv.setPressed(true)
        onReleased: priv.setPressed(false)
        onCanceled: priv.setPressed(false)
        onClicked: root.tap()
        onPressAndHold: {
            const f = root.longPressAction
            if (typeof f === "function")
                f()
        }
    }
}
