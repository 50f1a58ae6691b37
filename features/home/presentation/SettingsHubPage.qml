import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// "/settings": every settings page in its group, with a search that folds accents and case.
// Each tile pushes its page over the hub.
Item {
    id: root
    objectName: "settingsHubPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property real maxWidth: SettingsLayout.maxWidth(root.Window.window ? root.Window.window.width : width)

    SettingsHubPageState {
        id: hub
        services: App.services
        language: L10n.localeCode
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(root.maxWidth, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 16

            PageHeader {
                Layout.fillWidth: true
                title: L10n.permSettings
            }

            TvTextField {
                id: searchField
                objectName: "settingsSearch"
                Layout.fillWidth: true
                hint: L10n.searchSettings
                icon: "search"
                textInputAction: "search"
                onEdited: value => hub.search(value)
                suffix: hub.query.length > 0 ? clearButton : null
            }

            SettingsQuery {
                Layout.fillWidth: true
                query: hub.query
                implicitHeight: groups.implicitHeight

                SettingsColumn {
                    id: groups
                    width: parent.width
                    entries: hub.groups
                    onTileTapped: tile => App.router.push(tile.route)
                }
            }
        }
    }

    Component {
        id: clearButton
        ToolButton {
            objectName: "settingsSearchClear"
            implicitWidth: 40
            implicitHeight: 40
            ToolTip.visible: hovered
            ToolTip.text: L10n.cancel
            Accessible.name: L10n.cancel
            // qmllint disable unqualified
            onClicked: {
                searchField.text = ""
                hub.search("")
            }
            // qmllint enable unqualified
            contentItem: TvIcon {
                name: "close"
                size: 20
                color: TvThemeX.tv.muted
            }
        }
    }
}
