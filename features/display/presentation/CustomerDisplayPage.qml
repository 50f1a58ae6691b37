import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Display
import Talvorin.L10n
import Talvorin.Widgets

// "/display": the screen turned towards the customer. It pairs itself with a till by a code, then
// shows what the till pushes: the cart and its total, "to pay", the thanks, a welcome between
// sales, or the order board. A fixed light look of its own, whatever the application's theme.
// Every text from outside (names, totals, states) is plain text.
Item {
    id: root
    objectName: "customerDisplayPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property color ink: "#0d2a4a"
    readonly property color blue: "#1f6feb"
    readonly property color danger: "#c62828"
    readonly property bool compact: height < 480

    CustomerDisplayPageState {
        id: vm
        services: App.services
    }
    readonly property var screen: vm.screen
    readonly property var shown: screen ? screen.state : ({})
    readonly property string view: screen ? screen.view : "pair"

    Component.onCompleted: vm.open()
    Component.onDestruction: vm.close()

    Connections {
        target: root.screen
        function onLeft() {
            App.router.go("/welcome")
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: "#eef5ff" }
            GradientStop { position: 1; color: "#dce9fb" }
        }
    }
    TvGrain {
        anchors.fill: parent
    }

    // --- Top bar
    RowLayout {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: root.compact ? 8 : 16 }
        spacing: 12
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true

        Rectangle {
            objectName: "displayLogo"
            Layout.preferredWidth: root.compact ? 34 : 44
            Layout.preferredHeight: Layout.preferredWidth
            radius: 10
            color: "white"
            TvLogoMark {
                anchors.centerIn: parent
                size: parent.width - 8
            }
            MouseArea {
                anchors.fill: parent
                onPressAndHold: exitDialog.open()
            }
        }
        Text {
            Layout.fillWidth: true
            text: root.screen ? root.screen.shopName : "TALVORIN"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.bold: true
            font.pixelSize: root.compact ? 18 : 22
            color: root.ink
        }
        Rectangle {
            objectName: "displayTable"
            visible: root.screen !== null && root.screen.table !== ""
            Layout.preferredHeight: 32
            Layout.preferredWidth: tableText.implicitWidth + 28
            radius: 16
            color: "white"
            Text {
                id: tableText
                anchors.centerIn: parent
                text: root.screen ? root.screen.table : ""
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 16
                color: root.ink
            }
        }
        Text {
            objectName: "displayOffline"
            visible: root.screen !== null && root.screen.offline
            text: "\u2300"
            font.pixelSize: 24
            font.bold: true
            color: root.danger
        }
        Text {
            id: clock
            text: Qt.formatTime(new Date(), "HH:mm")
            font.pixelSize: root.compact ? 18 : 22
            color: root.ink
            Timer {
                interval: 20000
                running: true
                repeat: true
                onTriggered: clock.text = Qt.formatTime(new Date(), "HH:mm")
            }
        }
        ToolButton {
            objectName: "displayMenu"
            text: "\u22ee"
            font.pixelSize: 22
            onClicked: menu.open()
            Menu {
                id: menu
                MenuItem {
                    objectName: "displayBoardEntry"
                    visible: root.screen !== null && root.screen.paired
                    height: visible ? implicitHeight : 0
                    text: root.screen && root.screen.board ? L10n.displayShowCart : L10n.displayBoard
                    onTriggered: root.screen.setBoard(!root.screen.board)
                }
                MenuItem {
                    objectName: "displayExitEntry"
                    text: L10n.displayExit
                    onTriggered: exitDialog.open()
                }
            }
        }
    }

    // --- The view of the state
    Item {
        id: content
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: parent.bottom }

        property string identity: root.screen ? root.screen.viewIdentity : "pair"
        onIdentityChanged: appear.restart()
        ParallelAnimation {
            id: appear
            NumberAnimation { target: content; property: "opacity"; from: 0; to: 1; duration: 450; easing.type: Easing.OutCubic }
            NumberAnimation { target: content; property: "scale"; from: 0.98; to: 1; duration: 450; easing.type: Easing.InOutCubic }
        }
    }

    Item {
        parent: content
        anchors.fill: parent
        visible: root.view === "pair"
        Item {
            anchors.fill: parent
            id: pairingView
            objectName: "displayPairing"
            ColumnLayout {
                anchors.centerIn: parent
                width: Math.max(280, Math.min(560, parent.width - 32))
                spacing: 20
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "\ud83d\udcfa"
                    font.pixelSize: 64
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: L10n.displayPairTitle
                    font.pixelSize: 26
                    font.bold: true
                    color: root.ink
                }
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: !root.screen || root.screen.pairingCode === ""
                    running: visible
                }
                // Left to right in every language; a six-digit code reads as two groups of three.
                Row {
                    id: tiles
                    objectName: "displayCode"
                    Layout.alignment: Qt.AlignHCenter
                    LayoutMirroring.enabled: false
                    visible: root.screen !== null && root.screen.pairingCode !== ""
                    spacing: 4
                    readonly property string code: root.screen ? root.screen.pairingCode : ""
                    // 58 pixels a tile, less when the row would not fit the width.
                    readonly property real tileWidth: Math.min(58, (pairingView.width - 32 - 14 - 4 * Math.max(0, code.length - 1))
                                                                   / Math.max(1, code.length))
                    Repeater {
                        model: tiles.code.split("").map(function (c, i) {
                            return { ch: c, w: tiles.tileWidth, gap: i === 3 ? 14 : 0 }
                        })
                        delegate: Item {
                            id: tile
                            required property var modelData
                            width: tile.modelData.gap + tile.modelData.w
                            height: tile.modelData.w * 72 / 58
                            Rectangle {
                                x: tile.modelData.gap
                                width: tile.modelData.w
                                height: parent.height
                                radius: 10
                                color: "white"
                                border.color: "#d0dcef"
                                Text {
                                    anchors.centerIn: parent
                                    text: tile.modelData.ch
                                    textFormat: Text.PlainText
                                    font.pixelSize: tile.modelData.w * 0.62
                                    font.bold: true
                                    color: "#0d2a4a"
                                }
                            }
                        }
                    }
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: L10n.displayPairSteps
                    font.pixelSize: 16
                    color: root.ink
                }
            }
        }
    }

    Item {
        parent: content
        anchors.fill: parent
        visible: root.view === "cart"
        Item {
            anchors.fill: parent
            id: cartView
            objectName: "displayCart"
            readonly property bool wide: width >= 720
            readonly property bool paying: root.shown.mode === "paying"
            ListView {
                id: lines
                objectName: "displayLines"
                anchors { left: parent.left; top: parent.top; leftMargin: 24; rightMargin: 24; topMargin: 8 }
                width: cartView.wide ? (cartView.width - 48) * 3 / 5 - 12 : cartView.width - 48
                height: cartView.wide ? cartView.height - 32 : cartView.height - 220 - 40
                spacing: 8
                clip: true
                model: root.shown.lines || []
                // After every new state the list shows its end, once the frame is drawn.
                onCountChanged: toEnd.restart()
                Timer {
                    id: toEnd
                    interval: 0
                    onTriggered: lines.positionViewAtEnd()
                }
                delegate: Rectangle {
                    id: row
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    height: Math.max(64, rowContent.implicitHeight + 20)
                    radius: 12
                    color: row.index === ListView.view.count - 1 ? "white" : Qt.rgba(1, 1, 1, 0.78)
                    border.width: row.index === ListView.view.count - 1 ? 1 : 0
                    border.color: Qt.rgba(0.12, 0.44, 0.92, 0.25)
                    RowLayout {
                        id: rowContent
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 12; rightMargin: 12 }
                        spacing: 14
                        LayoutMirroring.enabled: L10n.rightToLeft
                        LayoutMirroring.childrenInherit: true
                        Rectangle {
                            Layout.preferredWidth: Math.max(40, qtyText.implicitWidth + 12)
                            Layout.preferredHeight: 32
                            radius: 8
                            color: "#e3eefc"
                            Text {
                                id: qtyText
                                anchors.centerIn: parent
                                text: (row.modelData.qty || "") + "\u00d7"
                                textFormat: Text.PlainText
                                font.bold: true
                                color: "#0d2a4a"
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                text: row.modelData.name || ""
                                textFormat: Text.PlainText
                                font.bold: true
                                font.pixelSize: 17
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                                color: "#0d2a4a"
                            }
                            Text {
                                Layout.fillWidth: true
                                text: [row.modelData.unit || "",
                                       row.modelData.discount ? L10n.discountLabel + " \u2212 " + row.modelData.discount : "",
                                       row.modelData.note || ""].filter(function (t) { return t !== "" }).join("  \u00b7  ")
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: 14
                                color: "#4a6485"
                            }
                        }
                        Text {
                            text: row.modelData.total || ""
                            textFormat: Text.PlainText
                            font.bold: true
                            font.pixelSize: 17
                            color: "#0d2a4a"
                        }
                    }
                }
            }
            Rectangle {
                objectName: "displayTotal"
                x: cartView.wide ? lines.x + lines.width + 24 : 24
                y: cartView.wide ? 8 : lines.y + lines.height + 16
                width: cartView.wide ? cartView.width - x - 24 : cartView.width - 48
                height: cartView.wide ? cartView.height - 32 : 220
                radius: 18
                color: "white"
                border.width: cartView.paying ? 1.6 : 1
                border.color: cartView.paying ? Qt.rgba(0.12, 0.44, 0.92, 0.45) : "#d3deec"
                Behavior on border.width { NumberAnimation { duration: 300 } }
                ColumnLayout {
                    anchors { fill: parent; margins: 28 }
                    LayoutMirroring.enabled: L10n.rightToLeft
                    LayoutMirroring.childrenInherit: true
                    Text {
                        text: cartView.paying ? L10n.displayToPay : L10n.total
                        font.pixelSize: 20
                        font.bold: true
                        color: cartView.paying ? root.blue : root.ink
                    }
                    Item { Layout.fillHeight: true }
                    Text {
                        Layout.fillWidth: true
                        text: root.shown.total || ""
                        textFormat: Text.PlainText
                        font.pixelSize: 64
                        font.weight: Font.ExtraBold
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 20
                        color: root.ink
                    }
                    Text {
                        Layout.fillWidth: true
                        text: [L10n.messages.displayItems(root.shown.count || 0),
                               root.shown.discount ? L10n.discountLabel + " \u2212 " + root.shown.discount : "",
                               root.shown.customer || ""].filter(function (t) { return t !== "" }).join("  \u00b7  ")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 15
                        color: "#4a6485"
                    }
                }
            }
        }
    }

    Item {
        parent: content
        anchors.fill: parent
        visible: root.view === "thanks"
        Item {
            anchors.fill: parent
            id: thanksView
            objectName: "displayThanks"
            ColumnLayout {
                anchors.centerIn: parent
                width: Math.max(280, Math.min(600, parent.width - 32))
                spacing: 14
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    width: 120
                    height: 120
                    radius: 60
                    color: "white"
                    border.color: "#d3deec"
                    Text {
                        anchors.centerIn: parent
                        text: "\u2713"
                        font.pixelSize: 64
                        font.bold: true
                        color: root.blue
                    }
                    NumberAnimation on scale { from: 0.6; to: 1; duration: 700; easing.type: Easing.OutElastic }
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: L10n.displayThanks
                    font.pixelSize: 48
                    font.weight: Font.ExtraBold
                    color: root.ink
                }
                Rectangle {
                    objectName: "displayNumber"
                    Layout.alignment: Qt.AlignHCenter
                    visible: typeof root.shown.number === "string"
                    Layout.preferredWidth: numberColumn.implicitWidth + 48
                    Layout.preferredHeight: numberColumn.implicitHeight + 24
                    radius: 18
                    color: root.ink
                    Column {
                        id: numberColumn
                        anchors.centerIn: parent
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: L10n.displayYourNumber
                            font.pixelSize: 14
                            color: "white"
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: typeof root.shown.number === "string" ? root.shown.number : ""
                            textFormat: Text.PlainText
                            font.pixelSize: 48
                            font.bold: true
                            color: "white"
                        }
                    }
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: root.shown.paid ? L10n.displayPaid + " " + root.shown.paid : (root.shown.total || "")
                    textFormat: Text.PlainText
                    font.pixelSize: 18
                    color: root.ink
                }
                Rectangle {
                    objectName: "displayChange"
                    Layout.alignment: Qt.AlignHCenter
                    visible: root.shown.change !== undefined
                    Layout.preferredWidth: changeRow.implicitWidth + 40
                    Layout.preferredHeight: changeRow.implicitHeight + 20
                    radius: 14
                    color: "white"
                    Row {
                        id: changeRow
                        anchors.centerIn: parent
                        spacing: 12
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: L10n.displayChange
                            font.pixelSize: 16
                            color: root.ink
                        }
                        Text {
                            text: root.shown.change || ""
                            textFormat: Text.PlainText
                            font.pixelSize: 32
                            font.weight: Font.ExtraBold
                            color: root.blue
                        }
                    }
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: L10n.displaySeeYou + (root.screen && root.screen.config ? "" : "")
                          + (root.screen && root.screen.shopName !== "TALVORIN" ? " \u00b7 " + root.screen.shopName : "")
                    textFormat: Text.PlainText
                    font.pixelSize: 18
                    color: root.ink
                }
            }
        }
    }

    Item {
        parent: content
        anchors.fill: parent
        visible: root.view === "idle"
        Item {
            anchors.fill: parent
            id: idleView
            objectName: "displayIdle"
            ColumnLayout {
                anchors.centerIn: parent
                width: Math.max(280, Math.min(600, parent.width - 32))
                spacing: 10
                TvLogoMark {
                    Layout.alignment: Qt.AlignHCenter
                    size: 120
                }
                Text {
                    Layout.fillWidth: true
                    Layout.topMargin: 14
                    horizontalAlignment: Text.AlignHCenter
                    text: root.screen && root.screen.shopName !== "TALVORIN" ? root.screen.shopName : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 34
                    font.weight: Font.ExtraBold
                    color: root.ink
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: vm.message !== "" ? vm.message : L10n.displayWelcome
                    textFormat: Text.PlainText
                    font.pixelSize: 22
                    color: root.ink
                }
            }
        }
    }

    Item {
        parent: content
        anchors.fill: parent
        visible: root.view === "board"
        Item {
            anchors.fill: parent
            id: boardView
            objectName: "displayBoard"
            readonly property var columns: Array.isArray(root.shown.board) ? root.shown.board : []
            Text {
                anchors.centerIn: parent
                visible: parent.columns.length === 0
                text: L10n.displayBoardEmpty
                font.pixelSize: 20
                color: root.ink
            }
            RowLayout {
                anchors { fill: parent; margins: 24 }
                spacing: 16
                LayoutMirroring.enabled: L10n.rightToLeft
                LayoutMirroring.childrenInherit: true
                Repeater {
                    model: boardView.columns
                    delegate: Rectangle {
                        id: column
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        radius: 18
                        color: column.modelData.last === true ? root.ink : "white"
                        ColumnLayout {
                            anchors { fill: parent; margins: 20 }
                            Text {
                                Layout.fillWidth: true
                                text: column.modelData.name || ""
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: 22
                                font.bold: true
                                color: column.modelData.last === true ? "white" : root.ink
                            }
                            Flow {
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                spacing: 10
                                Repeater {
                                    model: (Array.isArray(column.modelData.orders) ? column.modelData.orders : []).map(function (o) {
                                        return { text: String(o), last: column.modelData.last === true }
                                    })
                                    delegate: Text {
                                        id: order
                                        required property var modelData
                                        text: order.modelData.text
                                        textFormat: Text.PlainText
                                        font.pixelSize: 40
                                        font.bold: true
                                        color: order.modelData.last ? "white" : "#0d2a4a"
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Dialog {
        id: exitDialog
        objectName: "displayExitDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, root.width - 32)
        modal: true
        title: L10n.displayExit
        contentItem: Text {
            text: L10n.displayExitBody
            horizontalAlignment: L10n.rightToLeft ? Text.AlignRight : Text.AlignLeft
            wrapMode: Text.WordWrap
            color: root.ink
        }
        footer: RowLayout {
            spacing: 8
            LayoutMirroring.enabled: L10n.rightToLeft
            Item { Layout.fillWidth: true }
            Button {
                text: L10n.cancel
                flat: true
                onClicked: exitDialog.reject()
            }
            Button {
                objectName: "displayExitConfirm"
                Layout.rightMargin: 16
                Layout.bottomMargin: 12
                text: L10n.displayExit
                highlighted: true
                onClicked: exitDialog.accept()
            }
        }
        onAccepted: if (root.screen) root.screen.leaveToWelcome()
    }
}
