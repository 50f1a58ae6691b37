pragma ComponentBehavior: Bound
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
        discountLabel: L10n.discountLabel
        itemsText: L10n.messages.displayItems(vm.count)
        paidWord: L10n.displayPaid
        seeYouWord: L10n.displaySeeYou
        welcomeWord: L10n.displayWelcome
    }
    readonly property var screen: vm.screen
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
            DisplayPicture {
                id: barLogo
                anchors { fill: parent; margins: 3 }
                services: App.services
                token: vm.token
                name: vm.logo
            }
            TvLogoMark {
                anchors.centerIn: parent
                visible: barLogo.status !== "ready"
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

    // --- Cart and paying: the lines, and the totals panel beside them (below them when narrow).
    Item {
        parent: content
        anchors.fill: parent
        visible: root.view === "cart"
        Item {
            anchors.fill: parent
            id: cartView
            objectName: "displayCart"
            readonly property bool wide: vm.sideBySide(width)
            ListView {
                id: lines
                objectName: "displayLines"
                x: 24
                y: 8
                width: cartView.wide ? (cartView.width - 48 - 16) * 3 / 5 : cartView.width - 48
                height: cartView.wide ? cartView.height - 32 : Math.max(0, cartView.height - 220 - 48)
                spacing: 8
                clip: true
                model: vm.cartRows
                // After every new state the list shows its end, once the frame is drawn.
                Connections {
                    target: vm
                    function onStateChanged() {
                        if (root.view === "cart") toEnd.restart()
                    }
                }
                Timer {
                    id: toEnd
                    interval: 0
                    onTriggered: {
                        if (lines.contentHeight <= lines.height) return
                        scrollTo.from = lines.contentY
                        scrollTo.to = lines.originY + lines.contentHeight - lines.height
                        scrollTo.restart()
                    }
                }
                NumberAnimation {
                    id: scrollTo
                    target: lines
                    property: "contentY"
                    duration: 350
                    easing.type: Easing.OutCubic
                }
                delegate: Rectangle {
                    id: row
                    required property int index
                    required property string id
                    required property string qty
                    required property string name
                    required property string detail
                    required property string total
                    readonly property bool lastRow: row.index === ListView.view.count - 1
                    width: ListView.view.width
                    height: Math.max(64, rowContent.implicitHeight + 20)
                    radius: 12
                    color: row.lastRow ? "white" : Qt.rgba(1, 1, 1, 0.78)
                    border.width: row.lastRow ? 1 : 0
                    border.color: Qt.rgba(0.12, 0.44, 0.92, 0.25)
                    // A row enters when it is new: another line, or the same with another quantity.
                    Component.onCompleted: enter.restart()
                    transform: Translate { id: rise }
                    ParallelAnimation {
                        id: enter
                        NumberAnimation { target: row; property: "opacity"; from: 0; to: 1; duration: 420; easing.type: Easing.OutCubic }
                        NumberAnimation { target: rise; property: "y"; from: 14; to: 0; duration: 420; easing.type: Easing.OutCubic }
                    }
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
                                text: row.qty + "\u00d7"
                                textFormat: Text.PlainText
                                font.bold: true
                                color: root.ink
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                text: row.name
                                textFormat: Text.PlainText
                                font.bold: true
                                font.pixelSize: 17
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                                color: root.ink
                            }
                            Text {
                                Layout.fillWidth: true
                                text: row.detail
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: 14
                                color: "#4a6485"
                            }
                        }
                        Text {
                            text: row.total
                            textFormat: Text.PlainText
                            font.bold: true
                            font.pixelSize: 17
                            color: root.ink
                        }
                    }
                }
            }
            Rectangle {
                objectName: "displayTotal"
                x: cartView.wide ? lines.x + lines.width + 16 : 24
                y: cartView.wide ? 8 : lines.y + lines.height + 16
                width: cartView.wide ? cartView.width - x - 24 : cartView.width - 48
                height: cartView.wide ? cartView.height - 32 : 220
                radius: 18
                gradient: Gradient {
                    orientation: Gradient.Vertical
                    GradientStop { position: 0; color: "#ffffff" }
                    GradientStop { position: 1; color: "#f1f6fe" }
                }
                border.width: vm.paying ? 1.6 : 1
                border.color: vm.paying ? Qt.rgba(0.12, 0.44, 0.92, 0.45) : "#d3deec"
                Behavior on border.width { NumberAnimation { duration: 300 } }
                Behavior on border.color { ColorAnimation { duration: 300 } }
                TvGrain {
                    anchors.fill: parent
                }
                ColumnLayout {
                    anchors { fill: parent; margins: 28 }
                    LayoutMirroring.enabled: L10n.rightToLeft
                    LayoutMirroring.childrenInherit: true
                    RowLayout {
                        spacing: 10
                        // The pulsing dot: a ring that grows and fades behind a still dot.
                        Item {
                            objectName: "displayPulse"
                            visible: vm.paying
                            Layout.preferredWidth: 16
                            Layout.preferredHeight: 16
                            Rectangle {
                                id: ring
                                anchors.centerIn: parent
                                width: 6
                                height: width
                                radius: width / 2
                                color: root.blue
                                ParallelAnimation {
                                    running: vm.paying && root.view === "cart"
                                    loops: Animation.Infinite
                                    NumberAnimation { target: ring; property: "width"; from: 6; to: 16; duration: 1200 }
                                    NumberAnimation { target: ring; property: "opacity"; from: 0.4; to: 0; duration: 1200 }
                                }
                            }
                            Rectangle {
                                anchors.centerIn: parent
                                width: 7
                                height: 7
                                radius: 3.5
                                color: root.blue
                            }
                        }
                        Text {
                            text: vm.paying ? L10n.displayToPay : L10n.total
                            font.pixelSize: 20
                            font.bold: true
                            color: vm.paying ? root.blue : root.ink
                        }
                    }
                    Item { Layout.fillHeight: true }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: totalText.height
                        clip: true
                        Text {
                            id: totalText
                            width: parent.width
                            height: 76
                            text: vm.total
                            textFormat: Text.PlainText
                            horizontalAlignment: L10n.rightToLeft ? Text.AlignRight : Text.AlignLeft
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 64
                            font.weight: Font.ExtraBold
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 20
                            color: root.ink
                            transform: Translate { id: totalSlide }
                            onTextChanged: totalIn.restart()
                            ParallelAnimation {
                                id: totalIn
                                NumberAnimation { target: totalText; property: "opacity"; from: 0; to: 1; duration: 300 }
                                NumberAnimation { target: totalSlide; property: "y"; from: totalText.height / 4; to: 0; duration: 300; easing.type: Easing.OutCubic }
                            }
                        }
                    }
                    Text {
                        objectName: "displayFooter"
                        Layout.fillWidth: true
                        text: vm.footer
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 15
                        color: "#4a6485"
                    }
                }
            }
        }
    }

    // --- The thank-you after a sale.
    Item {
        parent: content
        anchors.fill: parent
        visible: root.view === "thanks"
        Item {
            anchors.fill: parent
            id: thanksView
            objectName: "displayThanks"
            Item {
                id: thanksFit
                anchors.centerIn: parent
                readonly property real layoutWidth: Math.max(280, Math.min(600, thanksView.width - 32))
                width: layoutWidth
                height: thanksColumn.implicitHeight
                // Shrunk when it does not fit, never enlarged.
                scale: Math.min(1, (thanksView.width - 32) / width, (thanksView.height - 32) / Math.max(1, height))
                ColumnLayout {
                    id: thanksColumn
                    width: parent.width
                    spacing: 0
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 120
                        Layout.preferredHeight: 120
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
                        Layout.topMargin: 28
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: L10n.displayThanks
                        font.pixelSize: 48
                        font.weight: Font.ExtraBold
                        color: root.ink
                    }
                    Rectangle {
                        objectName: "displayNumber"
                        Layout.topMargin: 18
                        Layout.alignment: Qt.AlignHCenter
                        visible: vm.hasNumber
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
                                text: vm.thanksNumber
                                textFormat: Text.PlainText
                                font.pixelSize: 48
                                font.bold: true
                                color: "white"
                            }
                        }
                    }
                    Text {
                        Layout.topMargin: 10
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: vm.thanksPaid
                        textFormat: Text.PlainText
                        font.pixelSize: 18
                        color: root.ink
                    }
                    Rectangle {
                        objectName: "displayChange"
                        Layout.topMargin: 22
                        Layout.alignment: Qt.AlignHCenter
                        visible: vm.hasChange
                        Layout.preferredWidth: changeRow.implicitWidth + 40
                        Layout.preferredHeight: changeRow.implicitHeight + 20
                        radius: 14
                        color: "white"
                        Row {
                            id: changeRow
                            anchors.centerIn: parent
                            spacing: 12
                            LayoutMirroring.enabled: L10n.rightToLeft
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: L10n.displayChange
                                font.pixelSize: 16
                                color: root.ink
                            }
                            Text {
                                text: vm.thanksChange
                                textFormat: Text.PlainText
                                font.pixelSize: 32
                                font.weight: Font.ExtraBold
                                color: root.blue
                            }
                        }
                    }
                    Text {
                        Layout.topMargin: 26
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: vm.thanksFooter
                        textFormat: Text.PlainText
                        font.pixelSize: 18
                        color: root.ink
                    }
                }
            }
        }
    }

    // --- Between sales: the logo screen, a slide show or a video, with the welcome message.
    Item {
        parent: content
        anchors.fill: parent
        visible: root.view === "idle"
        Item {
            anchors.fill: parent
            id: idleView
            objectName: "displayIdle"
            readonly property string screenKind: vm.idleScreen

            Item {
                id: logoScreen
                objectName: "displayIdleLogo"
                anchors.fill: parent
                visible: idleView.screenKind === "logo"
                Item {
                    anchors.centerIn: parent
                    width: Math.max(280, Math.min(600, logoScreen.width - 32))
                    height: logoColumn.implicitHeight
                    scale: Math.min(1, (logoScreen.width - 32) / width, (logoScreen.height - 32) / Math.max(1, height))
                    ColumnLayout {
                        id: logoColumn
                        width: parent.width
                        spacing: 0
                        Item {
                            id: bigLogo
                            Layout.alignment: Qt.AlignHCenter
                            Layout.preferredWidth: 150
                            Layout.preferredHeight: 150
                            transform: Translate { id: logoRise }
                            Component.onCompleted: logoIn.start()
                            ParallelAnimation {
                                id: logoIn
                                NumberAnimation { target: bigLogo; property: "opacity"; from: 0; to: 1; duration: 900; easing.type: Easing.OutCubic }
                                NumberAnimation { target: logoRise; property: "y"; from: 20; to: 0; duration: 900; easing.type: Easing.OutCubic }
                            }
                            DisplayPicture {
                                id: idleLogo
                                anchors.fill: parent
                                services: App.services
                                token: vm.token
                                name: idleView.screenKind === "logo" ? vm.logo : ""
                            }
                            TvLogoMark {
                                anchors.centerIn: parent
                                visible: idleLogo.status !== "ready"
                                size: 120
                            }
                        }
                        Text {
                            Layout.topMargin: 24
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            text: vm.idleShopName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 34
                            font.weight: Font.ExtraBold
                            color: root.ink
                        }
                        Text {
                            Layout.topMargin: 10
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: vm.message
                            textFormat: Text.PlainText
                            font.pixelSize: 22
                            color: root.ink
                        }
                    }
                }
            }

            // The media panel: the slides or the video on a very dark blue, the message along
            // the bottom over a darkening gradient.
            Rectangle {
                id: mediaPanel
                objectName: "displayMedia"
                visible: idleView.screenKind !== "logo"
                x: 24
                y: 8
                width: idleView.width - 48
                height: idleView.height - 32
                radius: 18
                color: "#0a1a33"
                clip: true

                // Made only while shown: a new configuration or another view starts them again
                // (the slide show at its first picture, the video's file fetched anew).
                DisplaySlides {
                    id: slides
                    readonly property bool shown: root.view === "idle" && idleView.screenKind === "photos"
                    anchors.fill: parent
                    visible: shown
                    services: App.services
                    token: vm.token
                    names: shown ? vm.slides : []
                    next: (index, count) => vm.nextSlide(index, count)
                }

                // The player exists only while the video shows: it is released when the view goes,
                // and a device without video playback builds none for the other screens.
                Loader {
                    id: video
                    readonly property bool shown: root.view === "idle" && idleView.screenKind === "video"
                    anchors.fill: parent
                    source: shown ? "DisplayVideoPanel.qml" : ""
                }
                Binding {
                    target: video.item
                    when: video.item !== null
                    property: "services"
                    value: App.services
                }
                Binding {
                    target: video.item
                    when: video.item !== null
                    property: "token"
                    value: vm.token
                }
                Binding {
                    target: video.item
                    when: video.item !== null
                    property: "name"
                    value: vm.video
                }

                Rectangle {
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    height: idleMessage.implicitHeight + 64
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.55) }
                    }
                    Text {
                        id: idleMessage
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 28; rightMargin: 28; bottomMargin: 24 }
                        text: vm.message
                        textFormat: Text.PlainText
                        horizontalAlignment: L10n.rightToLeft ? Text.AlignRight : Text.AlignLeft
                        wrapMode: Text.WordWrap
                        font.pixelSize: 30
                        font.bold: true
                        color: "white"
                    }
                }
            }
        }
    }

    // --- The order board: one column per kitchen step, the orders as chips.
    Item {
        parent: content
        anchors.fill: parent
        visible: root.view === "board"
        Item {
            anchors.fill: parent
            id: boardView
            objectName: "displayBoard"
            readonly property real unit: vm.boardUnit(height)
            ColumnLayout {
                anchors.centerIn: parent
                visible: vm.boardEmpty
                spacing: 12
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "\ud83c\udf7d"
                    font.pixelSize: 56
                }
                Text {
                    objectName: "displayBoardEmpty"
                    Layout.alignment: Qt.AlignHCenter
                    text: L10n.displayBoardEmpty
                    font.pixelSize: 22
                    color: root.ink
                }
            }
            RowLayout {
                visible: !vm.boardEmpty
                anchors { fill: parent; leftMargin: 24; rightMargin: 24; bottomMargin: 24; topMargin: 8 }
                spacing: 16
                LayoutMirroring.enabled: L10n.rightToLeft
                LayoutMirroring.childrenInherit: true
                Repeater {
                    model: vm.boardColumns
                    delegate: Rectangle {
                        id: column
                        required property var modelData
                        readonly property bool last: column.modelData.last
                        readonly property color success: "#2e7d32"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        radius: 20
                        color: column.last ? Qt.rgba(0.18, 0.49, 0.2, 0.08) : Qt.rgba(1, 1, 1, 0.55)
                        ColumnLayout {
                            anchors { fill: parent; margins: 16 }
                            spacing: 12
                            RowLayout {
                                spacing: 12
                                Text {
                                    text: column.last ? "\u2714" : "\u23f3"
                                    font.pixelSize: boardView.unit * 0.55
                                    color: column.last ? column.success : "#5a7290"
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: column.modelData.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.pixelSize: boardView.unit * 0.5
                                    font.bold: true
                                    color: column.last ? column.success : root.ink
                                }
                            }
                            Flickable {
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                contentHeight: chips.height
                                clip: true
                                Flow {
                                    id: chips
                                    width: parent.width
                                    spacing: 12
                                    Repeater {
                                        model: column.modelData.orders
                                        delegate: Rectangle {
                                            id: chip
                                            required property string modelData
                                            // Named by its column: an order that moves on enters again there.
                                            readonly property string chipId: column.modelData.name + "/" + chip.modelData
                                            width: Math.max(boardView.unit * 2.4, orderText.implicitWidth + boardView.unit * 0.8)
                                            height: orderText.implicitHeight + boardView.unit * 0.44
                                            radius: 14
                                            color: column.last ? column.success : "white"
                                            border.color: Qt.rgba(0.05, 0.16, 0.29, 0.08)
                                            scale: 1
                                            opacity: Math.max(0, Math.min(1, (scale - 0.85) / 0.15))
                                            Component.onCompleted: if (vm.chipEnters(chip.chipId)) chipIn.start()
                                            NumberAnimation {
                                                id: chipIn
                                                target: chip
                                                property: "scale"
                                                from: column.last ? 0.85 : 0.96
                                                to: 1
                                                duration: 420
                                                easing.type: column.last ? Easing.OutBack : Easing.OutCubic
                                                easing.overshoot: 1.2
                                            }
                                            Text {
                                                id: orderText
                                                anchors.centerIn: parent
                                                text: chip.modelData
                                                textFormat: Text.PlainText
                                                font.pixelSize: boardView.unit * 0.7
                                                font.weight: Font.ExtraBold
                                                color: column.last ? "white" : root.ink
                                            }
                                        }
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
