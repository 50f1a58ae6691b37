import QtQuick
import Talvorin.Theme
import Talvorin.Widgets

// A whole number that counts up from 0 over 700 ms (at once when motion is reduced).
TvText {
    id: root

    property int value: 0
    // A function of the whole number giving the text; plain digits when not set.
    property var format: null
    property real shown: 0

    function formatted(n) {
        const f = root.format
        return typeof f === "function" ? f(n) : String(n)
    }

    text: formatted(Math.round(shown))

    NumberAnimation {
        id: animation
        target: root
        property: "shown"
        duration: 700
        easing.type: Easing.OutQuint
    }

    // From 0 the first time, from the number shown after a change of value.
    function run(from) {
        animation.stop()
        if (TvMotion.reduced) {
            shown = value
            return
        }
        animation.from = from
        animation.to = value
        shown = from
        animation.start()
    }

    onValueChanged: run(shown)
    Component.onCompleted: run(0)
}
