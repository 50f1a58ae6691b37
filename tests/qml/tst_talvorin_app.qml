import QtQuick
import QtTest
import QtQuick.Controls
import Talvorin.App
import Talvorin.Root
import Talvorin.L10n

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

    function findPlaceholder(item, page) {
        if (item.page === page && item.path !== undefined)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findPlaceholder(item.children[i], page)
            if (found)
                return found
        }
        return null
    }

    function test_signedOutStartEndsOnTheWelcomePlaceholder() {
        const app = createTemporaryObject(appComponent, testCase)
        verify(app !== null)
        compare(app.objectName, "talvorinApp")
        compare(app.width, testCase.width)
        tryCompare(App.router, "location", "/welcome")
        tryVerify(() => findPlaceholder(app, "WelcomePage") !== null)
        const page = findPlaceholder(app, "WelcomePage")
        compare(page.path, "/welcome")
    }

    Component {
        id: shellComponent
        HomeShell {
            anchors.fill: parent
        }
    }

    function pageStacksIn(item) {
        let count = item instanceof PageStack ? 1 : 0
        for (let i = 0; i < item.children.length; ++i)
            count += pageStacksIn(item.children[i])
        return count
    }

    function test_homeShellBuildsTheSectionItShows() {
        const shell = createTemporaryObject(shellComponent, testCase)
        verify(shell !== null)
        compare(shell.current, 0)
        // Only the section on screen has its page stack; the others wait for their first visit.
        tryVerify(() => pageStacksIn(shell) === 1)
    }

    Component {
        id: stackComponent
        PageStack {
            anchors.fill: parent
            pages: []
            pageComponent: Component {
                Item {
                    required property var entry
                    objectName: entry.key
                }
            }
        }
    }

    function page(key, transition) {
        return {key: key, page: "P", path: "/" + key, transition: transition ?? "none"}
    }

    function keys(stack) {
        const out = []
        for (let i = 0; i < stack.depth; ++i)
            out.push(stack.get(i, StackView.ForceLoad).objectName)
        return out
    }

    function test_pageStackFollowsTheRouter() {
        const stack = createTemporaryObject(stackComponent, testCase)
        stack.pages = [page("a")]
        compare(keys(stack), ["a"])
        const first = stack.get(0)
        stack.pages = [page("a"), page("b", "fade")]
        compare(keys(stack), ["a", "b"])
        compare(stack.get(0), first)  // a push keeps what lies below
        compare(stack.enterDuration, 280)
        stack.pages = [page("a")]
        tryCompare(stack, "busy", false)
        compare(keys(stack), ["a"])
        compare(stack.get(0), first)
        stack.pages = [page("c"), page("d")]
        tryCompare(stack, "busy", false)
        compare(keys(stack), ["c", "d"])
    }
}
