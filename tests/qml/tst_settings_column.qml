import QtQuick
import QtTest
import Talvorin.Widgets

// A settings column filled while it is hidden (a page made before it is shown) shows its groups
// once it is shown.
TestCase {
    id: testCase
    name: "SettingsColumn"
    when: windowShown
    width: 500
    height: 400
    visible: true

    Component {
        id: holderComponent
        Item {
            property alias column: column
            width: 400
            height: 400
            visible: false
            SettingsColumn {
                id: column
                width: 400
            }
        }
    }

    function groupsShown(item) {
        let n = 0
        if (item.hasOwnProperty("shownTiles") && item.visible)
            ++n
        for (let i = 0; i < item.children.length; ++i)
            n += groupsShown(item.children[i])
        return n
    }

    function test_groupsFilledWhileHiddenShowOnceShown() {
        const holder = createTemporaryObject(holderComponent, testCase)
        holder.column.entries = [{
                "title": "Gestion",
                "tiles": [{ "id": "reports", "icon": "query_stats", "title": "Rapports", "subtitle": "" }]
            }, {
                "title": "TALVORIN",
                "tiles": [{ "id": "about", "icon": "info", "title": "À propos", "subtitle": "" },
                    { "id": "contact", "icon": "support_agent", "title": "Nous contacter", "subtitle": "" }]
            }]
        wait(0)
        holder.visible = true
        tryVerify(() => groupsShown(holder) === 2, 2000, "both groups shown")
    }
}
