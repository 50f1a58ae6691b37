import QtQuick
import QtTest
import Talvorin.App

TestCase {
    id: testCase
    name: "TalvorinApp"
    when: windowShown
    width: 800
    height: 600

    Component {
        id: appComponent
        TalvorinApp {
            anchors.fill: parent
        }
    }

    function test_rootViewFillsItsWindow() {
        const app = createTemporaryObject(appComponent, testCase)
        verify(app !== null)
        compare(app.objectName, "talvorinApp")
        compare(app.width, testCase.width)
        compare(app.height, testCase.height)
    }
}
