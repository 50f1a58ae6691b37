import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Auth
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The frame of the signed-out pages that ask for input: a top bar with the back button and the
// language menu, the logo, a title and a subtitle above the page's form, an optional footer
// link and main button. By width: a phone layout (under 600; the main button pinned under the
// scrolling form), a card on a frosted background, or (for a page with an illustration, from
// 960) two panes with the cashier scene. The page's form, its footer and its button are made
// once and moved between the layouts, so resizing keeps what was typed and the focus.
Item {
    id: root

    property string title
    property string subtitle
    // What the back button does (a function); null: leave the page.
    property var backAction: null
    property string footerText
    property string footerAction
    // The page's main button, or null.
    property Item bottomButton: null
    // The width of the card layout's column.
    property real maxWidth: 452
    // The page may show the illustration in two panes.
    property bool hasSide: false
    // Tighter spacing on a phone.
    property bool dense: false
    default property alias body: bodyColumn.data

    signal footerActivated

    readonly property string layout: AuthScreens.frameLayout(width, hasSide)
    readonly property bool phone: layout === "phone"
    readonly property bool twoPane: layout === "twoPane"
    readonly property bool card: layout === "card"
    readonly property bool canGoBack: backAction !== null || (App.router !== null && App.router.location.length > 0
                                                              && App.router.canPop())

    // The text of a page message: the sign-in lock by its seconds, else a plain message by its
    // catalogue key ("" for none).
    function message(key, seconds) {
        if (seconds > 0)
            return L10n.messages.errorTooManyAttempts(seconds)
        return L10n.messages.text(key)
    }

    // Scrolls the form so that item (a message that just appeared in it) is in view, once it is
    // laid out.
    function reveal(item) {
        revealTimer.item = item
        revealTimer.restart()
    }

    Timer {
        id: revealTimer
        property Item item: null
        interval: 0
        onTriggered: {
            const scroller = root.phone ? phoneScroll : root.twoPane ? paneScroll : cardScroll
            if (!item || !item.visible)
                return
            const top = item.mapToItem(scroller.contentItem, 0, 0).y
            const bottom = top + item.height + 16
            const room = scroller.contentHeight - scroller.height
            if (bottom > scroller.contentY + scroller.height)
                scroller.contentY = Math.max(0, Math.min(bottom - scroller.height, room))
            else if (top < scroller.contentY)
                scroller.contentY = Math.max(0, top - 16)
        }
    }

    function goBack() {
        const f = root.backAction
        if (typeof f === "function")
            f()
        else if (App.router && App.router.canPop())
            App.router.pop()
    }

    Rectangle {
        anchors.fill: parent
        color: root.phone ? TvThemeX.colors.surface : TvThemeX.tv.background
    }
    AuthFrost {
        anchors.fill: parent
        visible: root.card && !TvThemeX.dark
    }

    // The pieces that move between the layouts.

    RowLayout {
        id: topBar
        parent: root.phone ? phoneTop : root.twoPane ? paneTop : cardTop
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        spacing: 8

        ToolButton {
            id: backButton
            objectName: "backButton"
            visible: root.canGoBack
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            padding: 0
            ToolTip.visible: hovered
            ToolTip.text: L10n.back
            ToolTip.delay: 400
            Accessible.name: L10n.back
            onClicked: root.goBack()
            Keys.onReturnPressed: root.goBack()
            contentItem: TvIcon {
                name: backButton.mirrored ? "arrow_forward" : "arrow_back"
                size: 24
                color: TvThemeX.colors.onSurface
            }
        }
        Item {
            visible: !root.canGoBack
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
        }
        Item {
            Layout.fillWidth: true
        }
        LanguageSwitcher {
            objectName: "languageSwitcher"
        }
    }

    ColumnLayout {
        id: formColumn
        parent: root.phone ? phoneForm : root.twoPane ? paneForm : cardForm
        width: parent ? parent.width : 0
        spacing: 0

        readonly property bool centred: root.card
        readonly property bool tight: root.twoPane || (root.phone && root.dense)

        TvText {
            objectName: "scaffoldTitle"
            Layout.fillWidth: true
            text: root.title
            textStyle: formColumn.centred || formColumn.tight ? TvThemeX.text.headlineMedium : TvThemeX.text.headlineLarge
            weight: 700
            wrapMode: Text.Wrap
            horizontalAlignment: formColumn.centred ? Text.AlignHCenter : Text.AlignLeft
        }
        TvText {
            Layout.fillWidth: true
            Layout.topMargin: formColumn.tight ? 4 : 8
            text: root.subtitle
            textStyle: formColumn.tight && root.phone ? TvThemeX.text.bodyMedium : TvThemeX.text.bodyLarge
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
            horizontalAlignment: formColumn.centred ? Text.AlignHCenter : Text.AlignLeft
        }
        ColumnLayout {
            id: bodyColumn
            Layout.fillWidth: true
            Layout.topMargin: formColumn.tight ? 16 : 24
            spacing: formColumn.tight ? 12 : 16
        }
        Item {
            id: columnBottom
            Layout.fillWidth: true
            Layout.topMargin: 20
            visible: !root.phone && root.bottomButton !== null
            implicitHeight: root.bottomButton ? root.bottomButton.implicitHeight : 0
        }
    }

    AuthFooterLink {
        id: footerLink
        parent: root.phone ? phoneFooter : root.twoPane ? paneFooter : cardFooter
        width: parent ? parent.width : 0
        visible: root.footerText.length > 0
        text: root.footerText
        action: root.footerAction
        onActivated: root.footerActivated()
    }

    Binding {
        target: root.bottomButton
        when: root.bottomButton !== null
        property: "parent"
        value: root.phone ? phoneBottom : columnBottom
    }
    Binding {
        target: root.bottomButton
        when: root.bottomButton !== null
        property: "width"
        value: root.phone ? phoneBottom.width : columnBottom.width
    }

    // Phone: the form scrolls, the main button stays under it.
    ColumnLayout {
        anchors.fill: parent
        visible: root.phone
        spacing: 0

        Item {
            id: phoneTop
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Layout.rightMargin: 8
            Layout.topMargin: 4
            implicitHeight: 48
        }
        Flickable {
            id: phoneScroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: phoneContent.implicitHeight + (root.dense ? 24 : 40)
            boundsBehavior: Flickable.StopAtBounds
            // Dragging the form puts the keyboard away.
            onMovementStarted: root.forceActiveFocus()
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: phoneContent
                width: Math.min(phoneScroll.width - (root.dense ? 32 : 40), 480)
                x: (phoneScroll.width - width) / 2
                y: root.dense ? 4 : 12
                spacing: root.dense ? 14 : 24

                TvLogo {
                    Layout.alignment: Qt.AlignHCenter
                    size: root.dense ? 30 : 38
                }
                Item {
                    id: phoneForm
                    Layout.fillWidth: true
                    implicitHeight: formColumn.parent === phoneForm ? formColumn.implicitHeight : 0
                }
                Item {
                    id: phoneFooter
                    Layout.fillWidth: true
                    visible: root.footerText.length > 0
                    implicitHeight: footerLink.parent === phoneFooter ? footerLink.implicitHeight : 0
                }
            }
        }
        Item {
            Layout.fillWidth: true
            visible: root.bottomButton !== null
            implicitHeight: 48 + 24
            Item {
                id: phoneBottom
                width: Math.min(480, parent.width - 32)
                height: 48
                anchors.centerIn: parent
            }
        }
    }

    // Card: a raised card on the frosted page, the year under it.
    ColumnLayout {
        anchors.fill: parent
        visible: root.card
        spacing: 0

        Item {
            id: cardTop
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 20
            Layout.topMargin: 8
            implicitHeight: 48
        }
        Flickable {
            id: cardScroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: Math.max(height, cardContent.implicitHeight + 48)
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: cardContent
                width: Math.min(cardScroll.width - 48, root.maxWidth)
                x: (cardScroll.width - width) / 2
                y: Math.max(16, (cardScroll.height - implicitHeight) / 2)
                spacing: 20

                TvLogo {
                    Layout.alignment: Qt.AlignHCenter
                    size: 42
                }
                Item {
                    Layout.fillWidth: true
                    implicitHeight: card.height

                    TvShadow {
                        source: card
                        offsetY: 8
                        blurRadius: 28
                        color: Qt.rgba(0.05, 0.12, 0.22, TvThemeX.dark ? 0.45 : 0.10)
                    }
                    Rectangle {
                        id: card
                        width: parent.width
                        height: cardForm.implicitHeight + 2 * padding
                        readonly property real padding: width < 440 ? 24 : 32
                        radius: 16
                        color: TvThemeX.colors.surface
                        border.width: TvThemeX.dark ? 1 : 0
                        border.color: TvThemeX.tv.line

                        Item {
                            id: cardForm
                            x: card.padding
                            y: card.padding
                            width: card.width - 2 * card.padding
                            implicitHeight: formColumn.parent === cardForm ? formColumn.implicitHeight : 0
                        }
                    }
                }
                Item {
                    id: cardFooter
                    Layout.fillWidth: true
                    visible: root.footerText.length > 0
                    implicitHeight: footerLink.parent === cardFooter ? footerLink.implicitHeight : 0
                }
                TvText {
                    Layout.fillWidth: true
                    text: "\u00A9 " + AuthScreens.currentYear() + " TALVORIN"
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.faint
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }

    // Two panes: the illustration beside the form.
    RowLayout {
        anchors.fill: parent
        visible: root.twoPane
        spacing: 0

        AuthSidePanel {
            Layout.preferredWidth: root.width * 11 / 21
            Layout.fillHeight: true
            Layout.margins: 16
            active: root.twoPane
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Item {
                id: paneTop
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 20
                Layout.topMargin: 8
                implicitHeight: 48
            }
            Flickable {
                id: paneScroll
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: width
                contentHeight: Math.max(height, paneContent.implicitHeight + 48)
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: paneContent
                    width: Math.min(paneScroll.width - 48, 460)
                    x: (paneScroll.width - width) / 2
                    y: Math.max(16, (paneScroll.height - implicitHeight) / 2)
                    spacing: 20

                    Item {
                        id: paneForm
                        Layout.fillWidth: true
                        implicitHeight: formColumn.parent === paneForm ? formColumn.implicitHeight : 0
                    }
                    Item {
                        id: paneFooter
                        Layout.fillWidth: true
                        visible: root.footerText.length > 0
                        implicitHeight: footerLink.parent === paneFooter ? footerLink.implicitHeight : 0
                    }
                }
            }
        }
    }
}
