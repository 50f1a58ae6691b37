import QtQuick
import QtTest
import Talvorin.Employees
import Talvorin.L10n

// The PIN pad's view: keys and typed digits reach its pad, the keys keep their order in
// right-to-left languages, and a paused pad takes no key.
TestCase {
    id: testCase
    name: "PinPad"
    when: windowShown
    width: 500
    height: 800
    visible: true

    // Stands in for a PinPadState: records the keys it is given.
    QtObject {
        id: fakePad
        property int length: 0
        property bool wrong: false
        property bool busy: false
        property int secondsLeft: 0
        property var keys: []
        function press(key) {
            keys = keys.concat([key])
        }
    }

    Component {
        id: padComponent
        PinPad {
            width: 400
            pad: fakePad
            title: "Épicerie du Port"
            subtitle: "Entrez votre code PIN"
        }
    }

    function cleanup() {
        fakePad.keys = []
        fakePad.secondsLeft = 0
        L10n.setLanguage("fr")
    }

    function keyNamed(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = keyNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    function test_keysAndTypedDigitsReachThePad() {
        const pad = createTemporaryObject(padComponent, testCase)
        pad.forceActiveFocus()
        keyClick(Qt.Key_4)
        keyClick(Qt.Key_2, Qt.KeypadModifier)
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_A)
        mouseClick(keyNamed(pad, "pinKey7"))
        mouseClick(keyNamed(pad, "pinKeyBack"))
        compare(fakePad.keys, ["4", "2", "<", "7", "<"])
    }

    function test_keysKeepTheirOrderRightToLeft() {
        verify(L10n.setLanguage("ar"))
        const pad = createTemporaryObject(padComponent, testCase)
        pad.LayoutMirroring.enabled = true
        pad.LayoutMirroring.childrenInherit = true
        const one = keyNamed(pad, "pinKey1").mapToItem(pad, 0, 0)
        const three = keyNamed(pad, "pinKey3").mapToItem(pad, 0, 0)
        const back = keyNamed(pad, "pinKeyBack").mapToItem(pad, 0, 0)
        const zero = keyNamed(pad, "pinKey0").mapToItem(pad, 0, 0)
        verify(one.x < three.x)
        verify(zero.x < back.x)
    }

    function test_aPausedPadTakesNoKey() {
        fakePad.secondsLeft = 12
        const pad = createTemporaryObject(padComponent, testCase)
        compare(keyNamed(pad, "pinMessage").text, L10n.messages.pinBlocked(12))
        mouseClick(keyNamed(pad, "pinKey7"))
        compare(fakePad.keys, [])
    }
}
