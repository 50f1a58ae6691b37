import QtQuick
import QtTest
import Talvorin.Pos

// The settings switch shows the value it is given, also when a press on it is refused (no
// manager's PIN) or answered later.
TestCase {
    id: testCase
    name: "SettingSwitchRow"
    when: windowShown
    width: 500
    height: 200
    visible: true

    Component {
        id: rowComponent
        SettingSwitchRow {
            id: row
            width: 400
            title: "Mode café / restaurant"
            property bool stored: false
            property bool accepts: false
            property int asked: 0
            on: stored
            onSwitched: value => {
                ++asked
                if (accepts)
                    stored = value
            }
        }
    }

    function switchOf(item) {
        if (item.objectName === "settingSwitch")
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = switchOf(item.children[i])
            if (found)
                return found
        }
        return null
    }

    function test_aRefusedPressLeavesTheSwitchAsItWas() {
        const row = createTemporaryObject(rowComponent, testCase)
        const control = switchOf(row)
        verify(control)
        mouseClick(control)
        compare(row.asked, 1)
        compare(control.checked, false)
        // Granted later: the switch follows the stored value.
        row.stored = true
        compare(control.checked, true)
    }

    function test_anAcceptedPressSwitchesAndStaysBound() {
        const row = createTemporaryObject(rowComponent, testCase)
        row.accepts = true
        const control = switchOf(row)
        mouseClick(control)
        compare(control.checked, true)
        mouseClick(control)
        compare(control.checked, false)
        row.stored = true
        compare(control.checked, true)
    }
}
