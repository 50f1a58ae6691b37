pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Theme

// The five sections of home (home, pos, stock, sales, more), each keeping its own page while
// another is shown. Until the home screens are built: the sections' pages and a plain bar to
// switch between them.
Item {
    id: shell

    readonly property var sections: App.router ? App.router.sectionPages : [[], [], [], [], []]
    readonly property int current: App.router ? App.router.currentSection : 0

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: shell.current
            Repeater {
                model: 5
                // A section is built the first time it is shown, then kept. By its file and
                // not an inline component: a bound component made here cannot be built by
                // the Loader ("outside its creation context").
                Loader {
                    id: sectionSlot
                    required property int index
                    readonly property var pages: shell.sections[index] ?? []
                    readonly property bool shown: shell.current === index

                    function build() {
                        if (shown && !item)
                            setSource(Qt.resolvedUrl("PageStack.qml"), {pages: pages})
                    }
                    onShownChanged: build()
                    Component.onCompleted: build()

                    Binding {
                        target: sectionSlot.item
                        property: "pages"
                        value: sectionSlot.pages
                        when: sectionSlot.item !== null
                    }
                }
            }
        }

        TabBar {
            Layout.fillWidth: true
            currentIndex: shell.current
            // The style's own bar is drawn black in a mirrored window.
            background: Rectangle {
                color: TvThemeX.colors.surface
            }
            Repeater {
                model: ["/home", "/pos", "/stock", "/sales", "/more"]
                TabButton {
                    required property string modelData
                    required property int index
                    text: modelData
                    onClicked: App.router.goSection(index)
                }
            }
        }
    }
}
