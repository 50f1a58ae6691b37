import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The categories in their till order with the products of each ("/categories", and the
// categories tab of the stock page, without its own title bar there). A row opens the
// category sheet; its handle drags it to a new place; the floating button adds one.
Item {
    id: root
    objectName: "categoriesPage"

    property string page
    property string path
    property var arguments: ({})

    // Inside the stock page's tabs.
    readonly property bool embedded: root.arguments !== undefined && root.arguments !== null && root.arguments.asPage === false
    readonly property real rowPitch: 72 + 8

    CategoriesPageState {
        id: categories
        services: App.services
        language: L10n.localeCode
        onPermissionWanted: permission => {
            permissionCheck.active = true
            const check = permissionCheck.item as PermissionCheck
            check.requirePermission(root, permission).then(allowed => categories.answerPermission(allowed))
        }
        onSheetWanted: categoryId => root.openSheet(categoryId)
    }

    function openSheet(categoryId) {
        sheetLoader.categoryId = categoryId
        sheetLoader.active = true
        const sheet = sheetLoader.item as CategorySheet
        sheet.categoryId = categoryId
        sheet.start()
    }

    Loader {
        id: permissionCheck
        active: false
        sourceComponent: Component {
            PermissionCheck {}
        }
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

        // The title bar, on the page's own route only.
        RowLayout {
            visible: !root.embedded
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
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
                objectName: "categoriesTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.minimumHeight: 48
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                text: L10n.stationCategories
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        // No categories yet.
        Flickable {
            id: emptyScroller
            objectName: "categoriesEmpty"
            visible: list.count === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: emptyState.implicitHeight + 96
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            TvEmptyState {
                id: emptyState
                width: emptyScroller.width
                icon: "category"
                title: L10n.stationCategories
                body: L10n.categoriesEmpty
            }
        }

        ListView {
            id: list
            objectName: "categoriesList"
            visible: count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            topMargin: 8
            bottomMargin: 96
            boundsBehavior: Flickable.StopAtBounds
            model: categories.rows
            ScrollBar.vertical: ScrollBar {}

            // The delegate reaches the ids of this file, which qmllint of this Qt version does not follow.
            // qmllint disable unqualified
            delegate: Item {
                id: slot
                required property var modelData
                required property int index
                width: list.width
                height: 72
                z: handle.drag.active ? 2 : 1

                TvCard {
                    id: card
                    objectName: "categoryRow"
                    width: Math.min(720, slot.width - 32)
                    x: (slot.width - width) / 2
                    height: 72
                    Drag.active: handle.drag.active

                    ItemDelegate {
                        id: tap
                        anchors.fill: parent
                        Accessible.name: slot.modelData.name
                        onClicked: categories.edit(slot.modelData.id)
                        Keys.onReturnPressed: categories.edit(slot.modelData.id)
                        Keys.onEnterPressed: categories.edit(slot.modelData.id)
                        background: Rectangle {
                            radius: 12
                            color: tap.hovered || tap.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
                            border.width: tap.visualFocus ? 2 : 0
                            border.color: TvThemeX.colors.primary
                        }
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 4
                        spacing: 14
                        ProductAvatar {
                            name: slot.modelData.name
                            imagePath: slot.modelData.imagePath
                            toneKey: slot.modelData.id
                            size: 48
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            TvText {
                                Layout.fillWidth: true
                                text: slot.modelData.name
                                textStyle: TvThemeX.text.titleSmall
                                weight: 600
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            TvText {
                                Layout.fillWidth: true
                                text: slot.modelData.countText
                                textStyle: TvThemeX.text.bodySmall
                                color: TvThemeX.tv.muted
                                horizontalAlignment: Text.AlignLeft
                                maximumLineCount: 1
                            }
                        }
                        // The drag handle: the only place a drag starts.
                        Item {
                            objectName: "categoryHandle"
                            implicitWidth: 48
                            implicitHeight: 48
                            TvIcon {
                                anchors.centerIn: parent
                                name: "drag_indicator"
                                size: 24
                                color: TvThemeX.tv.muted
                            }
                            MouseArea {
                                id: handle
                                anchors.fill: parent
                                cursorShape: Qt.OpenHandCursor
                                preventStealing: true
                                drag.target: card
                                drag.axis: Drag.YAxis
                                drag.minimumY: -slot.y
                                drag.maximumY: list.contentHeight - slot.y - slot.height
                                onReleased: {
                                    const moved = Math.round(card.y / root.rowPitch)
                                    const target = Math.max(0, Math.min(list.count - 1, slot.index + moved))
                                    card.y = 0
                                    if (target !== slot.index)
                                        categories.reorder(slot.index, target > slot.index ? target + 1 : target)
                                }
                            }
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }

    StockFab {
        objectName: "fabCategory"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        x: L10n.rightToLeft ? 16 : root.width - width - 16
        iconName: "add"
        label: L10n.newCategory
        onClicked: categories.edit("")
    }

    // One sheet per opening, let go of once it has closed (not from inside its own signal).
    Timer {
        id: releaseSheet
        interval: 0
        onTriggered: sheetLoader.active = false
    }
    Loader {
        id: sheetLoader
        property string categoryId
        active: false
        // qmllint disable unqualified
        sourceComponent: Component {
            CategorySheet {
                onGone: releaseSheet.start()
            }
        }
        // qmllint enable unqualified
    }
}
