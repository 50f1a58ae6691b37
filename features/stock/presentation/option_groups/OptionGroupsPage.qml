import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// qmllint disable deferred-property-id

// The option groups ("/options", and a tab of the stock page): one card per group with its
// options and its choice type, and the button of a new group. A card or the button opens the
// editor once the products permission is granted. As a tab (asPage false) it has no title bar.
Item {
    id: root
    objectName: "optionGroupsPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property bool asPage: root.arguments.asPage !== false
    property bool shown: true

    Component.onDestruction: root.shown = false

    OptionGroupsPageState {
        id: list
        services: App.services
        language: L10n.localeCode
    }

    PermissionCheck {
        id: permissions
    }

    property Component editorComponent: null

    // The editor of that group (its map), or of a new group for null.
    function open(group) {
        permissions.requirePermission(root, "products").then(granted => {
            if (granted && root && root.shown)
                root.showEditor(group)
        })
    }

    // One editor at a time: a second tap while one opens does not stack another.
    property var editorShown: null

    function showEditor(group) {
        if (root.editorShown)
            return
        const window = root.Window.window
        if (!root.editorComponent)
            root.editorComponent = Qt.createComponent("OptionGroupEditPage.qml")
        const editor = root.editorComponent.createObject(window ? window.contentItem : root, { "group": group })
        if (!editor) {
            console.warn(root.editorComponent.errorString())
            return
        }
        root.editorShown = editor
        editor.closed.connect(() => {
            if (root && root.editorShown === editor)
                root.editorShown = null
            editor.destroy()
        })
        editor.open()
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true

        // The title bar, on the page of its own only.
        RowLayout {
            visible: root.asPage
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
            Layout.minimumHeight: 56
            spacing: 4
            ToolButton {
                objectName: "pageBack"
                visible: App.router.canPop()
                implicitWidth: 48
                implicitHeight: 48
                ToolTip.visible: hovered
                ToolTip.text: L10n.back
                Accessible.name: L10n.back
                onClicked: App.router.pop()
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
                    size: 24
                    color: TvThemeX.colors.onSurface
                }
            }
            TvText {
                objectName: "optionGroupsTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: L10n.optionsTitle
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: cards
                objectName: "optionGroupsList"
                anchors.fill: parent
                visible: list.status === "ready"
                clip: true
                model: list.groups
                // qmllint disable unqualified
                spacing: 10
                topMargin: 12
                // Room at the end for the floating button.
                bottomMargin: 96
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: GroupCard {
                    id: groupDelegate
                    required property var modelData
                    card: groupDelegate.modelData
                    width: Math.min(cards.width - 32, 720)
                    x: (cards.width - width) / 2
                }
                // qmllint enable unqualified
            }

            Flickable {
                anchors.fill: parent
                visible: list.status === "empty"
                contentWidth: width
                contentHeight: empty.implicitHeight + 96
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                TvEmptyState {
                    id: empty
                    objectName: "optionGroupsEmpty"
                    width: parent.width
                    icon: "checklist"
                    title: L10n.optionsTitle
                    body: L10n.optionsEmpty
                }
            }

            TvBanner {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                visible: list.status === "failed"
                tone: TvBannerTone.error
                text: L10n.errorUnknown
            }
        }
    }

    StockFab {
        objectName: "optionGroupNew"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        x: L10n.rightToLeft ? 16 : root.width - width - 16
        iconName: "add"
        label: L10n.optionGroupNew
        onClicked: root.open(null)
    }

    // The card reaches the page's ids.
    // qmllint disable unqualified

    // One group: its icon, its name with the line of its options, and its choice type.
    component GroupCard: ItemDelegate {
        id: cardItem
        property var card: ({})

        objectName: "optionGroupCard"
        padding: 0
        implicitHeight: Math.max(72, body.implicitHeight + 24)
        Accessible.name: cardItem.card.name || ""
        onClicked: root.open(cardItem.card.group)
        Keys.onReturnPressed: root.open(cardItem.card.group)
        Keys.onEnterPressed: root.open(cardItem.card.group)

        background: TvCard {
            border.width: cardItem.visualFocus ? 2 : TvThemeX.controls.cardBorderWidth
            border.color: cardItem.visualFocus ? TvThemeX.colors.primary : TvThemeX.controls.cardBorder
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: TvThemeX.colors.onSurface
                opacity: cardItem.down ? 0.08 : cardItem.hovered ? 0.04 : 0
            }
        }

        contentItem: RowLayout {
            id: body
            LayoutMirroring.enabled: L10n.rightToLeft
            LayoutMirroring.childrenInherit: true
            spacing: 14

            TvIconTile {
                Layout.leftMargin: 16
                Layout.alignment: Qt.AlignVCenter
                size: 40
                icon: "checklist"
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                spacing: 2
                TvText {
                    Layout.fillWidth: true
                    text: cardItem.card.name || ""
                    textStyle: TvThemeX.text.titleSmall
                    weight: 700
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                TvText {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: cardItem.card.summary || ""
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                }
            }
            TvText {
                Layout.rightMargin: 16
                Layout.alignment: Qt.AlignVCenter
                text: cardItem.card.choice || ""
                textStyle: TvThemeX.text.labelLarge
                weight: 600
                color: TvThemeX.colors.primary
                maximumLineCount: 1
            }
        }
    }
    // qmllint enable unqualified
}
