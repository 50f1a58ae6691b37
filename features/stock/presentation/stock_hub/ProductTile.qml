import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// qmllint disable deferred-property-id

// One product of the narrow products list: avatar (a check box in selection mode), name,
// price line, stock. Swiped right it offers Delete, and swiped on past three quarters of its
// width it asks to delete the product at once; swiped left, for a product without variants, a
// stock entry or exit.
SwipeDelegate {
    id: root

    required property var row
    required property string productId
    required property ProductsTabState tab

    readonly property bool selecting: tab.selecting
    readonly property bool selected: root.selecting && root.tab.selectedCount >= 0 && root.tab.isSelected(root.productId)
    readonly property bool hasVariants: root.tab.hasVariants(root.productId)

    // A swipe that starts closed follows the finger across the whole tile, so that it can go
    // past three quarters; at rest the delete pane takes 30 % of it.
    property bool acrossSwipe: false
    // Where the last swipe was let go, as a share of the width, while it snaps open or closed.
    property real letGoAt: 0
    property bool settling: false

    objectName: "productTile_" + productId
    implicitHeight: Math.max(72, body.implicitHeight + 20)
    padding: 0
    swipe.enabled: !selecting
    Accessible.name: row.name || ""

    onClicked: {
        if (root.selecting)
            root.tab.toggle(root.productId)
        else
            App.router.push(root.tab.productRoute(root.productId))
    }
    onPressAndHold: {
        if (!root.selecting)
            root.tab.toggle(root.productId)
    }
    onPressed: {
        if (root.swipe.position === 0)
            root.acrossSwipe = true
    }
    onReleased: {
        if (root.swipe.position === 0)
            root.acrossSwipe = false
    }
    // A swipe let go: told before the swipe snaps open or closed (an animation), so its
    // position is still where the finger left it.
    onCanceled: {
        if (!root.acrossSwipe)
            return
        root.letGoAt = root.swipe.position
        root.settling = true
        if (root.swipe.position === 0 || Math.abs(root.swipe.position) === 1)
            snap.restart()
    }

    function snapped() {
        if (!root.settling)
            return
        root.settling = false
        const outcome = root.tab.swipeOutcome(root.letGoAt, root.swipe.position === 1)
        if (outcome === "delete") {
            // The tile stays slid away while the confirmation is asked.
            root.tab.deleteOne(root.productId)
            return
        }
        root.acrossSwipe = false
        if (outcome === "open")
            root.openPane()
        else if (outcome === "close")
            root.swipe.close()
    }
    // The delete pane at its width of rest: slid open from a closed tile; a tile swiped across
    // slides back to it (the swipe stays open, the pane then narrows under the tile).
    function openPane() {
        if (root.swipe.position === 0) {
            root.acrossSwipe = false
            root.swipe.open(SwipeDelegate.Left)
            return
        }
        backToPane.start()
    }

    ParallelAnimation {
        id: backToPane
        NumberAnimation {
            target: root.contentItem
            property: "x"
            to: root.width * 0.3 + root.leftPadding
            duration: 250
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: root.background
            property: "x"
            to: root.width * 0.3
            duration: 250
            easing.type: Easing.OutCubic
        }
        onFinished: root.acrossSwipe = false
    }

    // The snap handled on the next turn of the event loop.
    Timer {
        id: snap
        interval: 0
        onTriggered: root.snapped()
    }
    Connections {
        target: root.swipe
        function onPositionChanged() {
            // Once the snap is over, outside the animation that moved it.
            if (root.settling && (root.swipe.position === 0 || Math.abs(root.swipe.position) === 1))
                snap.restart()
        }
    }
    Connections {
        target: root.tab
        function onOneDeleteEnded(id, deleted) {
            if (id === root.productId && !deleted && root.acrossSwipe)
                root.openPane()
        }
    }

    background: Rectangle {
        color: root.selected ? Qt.rgba(TvThemeX.colors.primaryContainer.r, TvThemeX.colors.primaryContainer.g, TvThemeX.colors.primaryContainer.b, 0.6) : TvThemeX.tv.background
    }

    // qmllint disable unqualified
    swipe.left: Rectangle {
        objectName: "deletePane"
        width: root.acrossSwipe ? root.width : root.width * 0.3
        height: root.height
        color: TvThemeX.tv.danger
        SwipeAction {
            width: root.width * 0.3
            height: parent.height
            iconName: "delete"
            label: L10n.delete_
            onClicked: {
                root.swipe.close()
                root.tab.deleteOne(root.productId)
            }
        }
    }
    swipe.right: Row {
        anchors.right: parent ? parent.right : undefined
        width: root.hasVariants ? 0 : root.width * 0.5
        height: root.height
        visible: !root.hasVariants
        Rectangle {
            width: parent.width / 2
            height: parent.height
            color: TvThemeX.tv.success
            SwipeAction {
                anchors.fill: parent
                iconName: "add"
                label: L10n.quickStockIn
                onClicked: {
                    root.swipe.close()
                    App.router.push(root.tab.newDocumentRoute("entry", root.productId))
                }
            }
        }
        Rectangle {
            width: parent.width / 2
            height: parent.height
            color: TvThemeX.tv.danger
            SwipeAction {
                anchors.fill: parent
                iconName: "remove"
                label: L10n.quickStockOut
                onClicked: {
                    root.swipe.close()
                    App.router.push(root.tab.newDocumentRoute("exit", root.productId))
                }
            }
        }
    }

    // qmllint enable unqualified

    component SwipeAction: AbstractButton {
        id: action
        property string iconName
        property string label
        Accessible.name: label
        contentItem: Column {
            spacing: 2
            anchors.centerIn: parent
            TvIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: action.iconName
                color: "white"
            }
            TvText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: action.label
                textStyle: TvThemeX.text.labelMedium
                color: "white"
            }
        }
    }

    contentItem: RowLayout {
        id: body
        spacing: 12
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true

        Item {
            Layout.leftMargin: 16
            implicitWidth: 44
            implicitHeight: 44
            ProductAvatar {
                visible: !root.selecting
                name: root.row.name || ""
                imagePath: root.row.imagePath
                size: 44
                product: root.row
            }
            CheckBox {
                objectName: "tileCheck"
                anchors.centerIn: parent
                visible: root.selecting
                checked: root.selected
                onToggled: root.tab.toggle(root.productId)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            TvText {
                Layout.fillWidth: true
                text: root.row.name || ""
                textStyle: TvThemeX.text.titleSmall
                weight: 600
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 2
                wrapMode: Text.Wrap
            }
            TvText {
                readonly property string expiry: root.tab.expiryOf(root.productId)
                Layout.fillWidth: true
                text: (L10n.rightToLeft ? "\u200F" : "") + root.tab.subtitleOf(root.productId) + (expiry === "expired" ? "  ·  <b><font color=\"" + TvThemeX.tv.danger + "\">" + L10n.expired + "</font></b>" : expiry === "soon" ? "  ·  <b><font color=\"" + TvThemeX.tv.warning + "\">" + L10n.expiresSoon + "</font></b>" : "")
                textFormat: expiry.length > 0 ? Text.StyledText : Text.PlainText
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        StockQtyBadge {
            Layout.rightMargin: 16
            row: root.row
        }
    }
}
