import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// One customer's account: who, what is still owed, collect, remind, adjust the debt, edit, the
// loyalty card and the history. One column below 760 pixels, two panes from 760 on.
Item {
    id: root
    objectName: "customerDetailPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property bool wide: width >= 760

    CustomerDetailState {
        id: detail
        services: App.services
        customerId: root.arguments && root.arguments.customerId ? root.arguments.customerId : ""
        onDone: text => TvMessenger.done(text)
        onProblem: text => TvMessenger.problem(text)
    }
    Component.onDestruction: detail.onScreen = false

    CustomerEditor {
        id: editor
    }
    DebtAdjust {
        id: debtAdjust
    }
    PermissionCheck {
        id: check
    }

    function edit() {
        editor.editCustomerDialog(root, detail.canDebt, detail.canDiscount, detail.customer, "").then(input => {
                if (input)
                    detail.update(input);
            });
    }

    function collectDebt() {
        if (!detail.canCollect)
            return;
        root.pendingCollect = {
            "id": detail.customerId,
            "debt": detail.debt
        };
        TvPopups.showTvPopup(root, collectComponent).then(notice => {
                if (notice)
                    TvMessenger.done(notice);
            });
    }

    function adjustDebt() {
        check.requirePermission(root, "customerDebt").then(allowed => {
                if (!allowed || !detail.onScreen)
                    return;
                debtAdjust.askDebtAdjust(root, detail.name, detail.debt).then(result => {
                        if (result && detail.onScreen)
                            detail.adjustDebt(result.delta, result.note);
                    });
            });
    }

    function openEntry(entry) {
        if (entry.route.length > 0)
            App.router.push(entry.route);
    }

    property var pendingCollect: ({})

    // Built by the popup's loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: collectComponent
        CollectSheet {
            Component.onCompleted: start(root.pendingCollect.id, root.pendingCollect.debt)
        }
    }

    // qmllint enable unqualified
    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    TvSkeleton {
        anchors.fill: parent
        visible: !detail.found
        rows: 8
        withAppBar: true
    }

    // Only the layout of the current width is made.
    Loader {
        id: layoutLoader
        anchors.fill: parent
        active: detail.found
        sourceComponent: root.wide ? wideComponent : narrowComponent
    }

    // Built by the loader in this file's context.
    // qmllint disable unqualified
    Component {
        id: narrowComponent
        // The one-column layout.
        Flickable {
            id: narrow
            objectName: "customerNarrow"
            contentWidth: width
            contentHeight: narrowColumn.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: narrowColumn
                width: Math.min(620, narrow.width - 32)
                x: (narrow.width - width) / 2
                y: 16
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    PageHeader {
                        Layout.fillWidth: true
                        title: detail.name
                    }
                    ToolButton {
                        objectName: "customerEditIcon"
                        implicitWidth: 48
                        implicitHeight: 48
                        ToolTip.visible: hovered
                        ToolTip.text: L10n.edit
                        Accessible.name: L10n.edit
                        onClicked: root.edit()
                        contentItem: TvIcon {
                            name: "edit"
                            color: TvThemeX.colors.onSurface
                        }
                    }
                }
                TvCard {
                    Layout.fillWidth: true
                    implicitHeight: summary.implicitHeight + 32
                    ColumnLayout {
                        id: summary
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 6
                        TvText {
                            visible: detail.phone.length > 0
                            text: detail.phone
                            LayoutMirroring.enabled: false
                            // Left to right, at the start side.
                            Layout.alignment: Qt.AlignLeft
                        }
                        TvText {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            visible: detail.discountLine.length > 0
                            text: detail.discountLine
                            color: TvThemeX.colors.primary
                        }
                        TvText {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: L10n.debtRemaining
                            textStyle: TvThemeX.text.bodySmall
                            color: TvThemeX.tv.muted
                        }
                        TvText {
                            objectName: "customerDebt"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: detail.debtText
                            textStyle: TvThemeX.text.headlineMedium
                            weight: 700
                            color: detail.settled ? TvThemeX.tv.success : TvThemeX.tv.danger
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    TvActionTile {
                        objectName: "collectTile"
                        Layout.fillWidth: true
                        icon: "payments"
                        label: L10n.collectPayment
                        tapAction: detail.canCollect ? () => root.collectDebt() : null
                    }
                    TvActionTile {
                        objectName: "remindTile"
                        Layout.fillWidth: true
                        icon: "chat"
                        label: L10n.sendReminder
                        tapAction: detail.canRemind ? () => detail.remind() : null
                    }
                }
                TvActionTile {
                    objectName: "adjustTile"
                    Layout.fillWidth: true
                    icon: "tune"
                    label: L10n.debtAdjust
                    tapAction: () => root.adjustDebt()
                }
                CustomerLoyaltyCard {
                    Layout.fillWidth: true
                    customerId: detail.customerId
                    showMoves: true
                }
                TvSectionTitle {
                    Layout.fillWidth: true
                    text: L10n.history
                }
                TvCard {
                    Layout.fillWidth: true
                    implicitHeight: historyColumn.implicitHeight
                    ColumnLayout {
                        id: historyColumn
                        width: parent.width
                        spacing: 0
                        TvText {
                            Layout.margins: 16
                            visible: detail.history.length === 0
                            text: L10n.noMovements
                            color: TvThemeX.tv.muted
                        }
                        Repeater {
                            model: detail.history
                            ItemDelegate {
                                id: entryRow
                                required property var modelData
                                required property int index
                                objectName: "historyRow"
                                Layout.fillWidth: true
                                implicitHeight: Math.max(60, implicitContentHeight + 16)
                                enabled: modelData.ref.length > 0
                                onClicked: root.openEntry(modelData)
                                Rectangle {
                                    width: parent.width
                                    height: 1
                                    visible: entryRow.index > 0
                                    color: TvThemeX.tv.line
                                }
                                contentItem: RowLayout {
                                    spacing: 12
                                    opacity: 1
                                    TvIcon {
                                        name: entryRow.modelData.icon
                                        color: entryRow.modelData.debit ? TvThemeX.tv.danger : TvThemeX.tv.success
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        TvText {
                                            Layout.fillWidth: true
                                            horizontalAlignment: Text.AlignLeft
                                            text: entryRow.modelData.label
                                            elide: Text.ElideRight
                                        }
                                        TvText {
                                            Layout.fillWidth: true
                                            horizontalAlignment: Text.AlignLeft
                                            text: entryRow.modelData.when + (entryRow.modelData.note.length > 0 ? " · " + entryRow.modelData.note : "")
                                            textStyle: TvThemeX.text.bodySmall
                                            color: TvThemeX.tv.muted
                                            elide: Text.ElideRight
                                        }
                                    }
                                    TvText {
                                        text: "\u2066" + entryRow.modelData.amount + "\u2069"
                                        weight: 700
                                        LayoutMirroring.enabled: false
                                        color: entryRow.modelData.debit ? TvThemeX.tv.danger : TvThemeX.tv.success
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: wideComponent
        // The two-pane desk layout.
        Item {
            ColumnLayout {
                id: wideLayout
                anchors.fill: parent
                objectName: "customerWide"
                anchors.leftMargin: 24
                anchors.rightMargin: 24
                anchors.bottomMargin: 24
                anchors.topMargin: 12
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    PageHeader {
                        Layout.fillWidth: true
                        title: detail.name
                    }
                    Button {
                        objectName: "customerEditButton"
                        flat: false
                        font.capitalization: Font.MixedCase
                        text: L10n.edit
                        onClicked: root.edit()
                    }
                }
                // 35 : 65 of the row, 16 apart.
                Item {
                    id: panes
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Flickable {
                        id: leftPane
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        width: (panes.width - 16) * 0.35
                        contentWidth: width
                        contentHeight: leftColumn.implicitHeight
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        ColumnLayout {
                            id: leftColumn
                            width: parent.width
                            spacing: 16
                            TvDeskPanel {
                                Layout.fillWidth: true
                                ColumnLayout {
                                    width: parent.width
                                    spacing: 8
                                    RowLayout {
                                        Layout.fillWidth: true
                                        spacing: 12
                                        TvIconTile {
                                            icon: "person"
                                            size: 48
                                        }
                                        TvText {
                                            Layout.fillWidth: true
                                            horizontalAlignment: Text.AlignLeft
                                            text: detail.name
                                            textStyle: TvThemeX.text.titleMedium
                                            weight: 700
                                            wrapMode: Text.Wrap
                                            maximumLineCount: 2
                                            elide: Text.ElideRight
                                        }
                                    }
                                    TvText {
                                        visible: detail.phone.length > 0
                                        text: detail.phone
                                        color: TvThemeX.tv.muted
                                        LayoutMirroring.enabled: false
                                        // Left to right, at the start side.
                                        Layout.alignment: Qt.AlignLeft
                                    }
                                    TvText {
                                        Layout.fillWidth: true
                                        horizontalAlignment: Text.AlignLeft
                                        visible: detail.discountLine.length > 0
                                        text: detail.discountLine
                                        textStyle: TvThemeX.text.bodySmall
                                        color: TvThemeX.colors.primary
                                    }
                                    Rectangle {
                                        Layout.fillWidth: true
                                        implicitHeight: 1
                                        color: TvDesk.line
                                    }
                                    TvText {
                                        Layout.fillWidth: true
                                        horizontalAlignment: Text.AlignLeft
                                        text: L10n.debtRemaining
                                        textStyle: TvThemeX.text.bodySmall
                                        color: TvThemeX.tv.muted
                                    }
                                    TvText {
                                        objectName: "customerDebtWide"
                                        Layout.fillWidth: true
                                        horizontalAlignment: Text.AlignLeft
                                        text: detail.debtText
                                        textStyle: TvThemeX.text.headlineMedium
                                        weight: 800
                                        fontSizeMode: Text.HorizontalFit
                                        minimumPixelSize: 12
                                        color: detail.settled ? TvThemeX.tv.success : TvThemeX.tv.danger
                                    }
                                    Button {
                                        objectName: "collectButton"
                                        Layout.fillWidth: true
                                        highlighted: true
                                        font.capitalization: Font.MixedCase
                                        enabled: detail.canCollect
                                        text: L10n.collectPayment
                                        onClicked: root.collectDebt()
                                    }
                                    Button {
                                        objectName: "remindButton"
                                        Layout.fillWidth: true
                                        font.capitalization: Font.MixedCase
                                        enabled: detail.canRemind
                                        text: L10n.sendReminder
                                        onClicked: detail.remind()
                                    }
                                    Button {
                                        objectName: "adjustButton"
                                        Layout.fillWidth: true
                                        flat: true
                                        font.capitalization: Font.MixedCase
                                        text: L10n.debtAdjust
                                        onClicked: root.adjustDebt()
                                    }
                                }
                            }
                            CustomerLoyaltyCard {
                                Layout.fillWidth: true
                                customerId: detail.customerId
                                showMoves: false
                            }
                        }
                    }
                    ColumnLayout {
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        width: panes.width - 16 - leftPane.width
                        spacing: 0
                        TabBar {
                            id: tabs
                            Layout.fillWidth: true
                            // The style draws it black in a mirrored window.
                            background: Rectangle {
                                color: TvThemeX.colors.surface
                            }
                            TabButton {
                                objectName: "historyTab"
                                width: implicitWidth
                                font.capitalization: Font.MixedCase
                                text: L10n.history
                            }
                            TabButton {
                                objectName: "purchasesTab"
                                width: implicitWidth
                                font.capitalization: Font.MixedCase
                                text: L10n.colPurchases
                            }
                            TabButton {
                                objectName: "loyaltyTab"
                                width: detail.loyaltyTab ? implicitWidth : 0
                                visible: detail.loyaltyTab
                                font.capitalization: Font.MixedCase
                                text: L10n.loyaltyTitle
                            }
                        }
                        StackLayout {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.topMargin: 12
                            currentIndex: tabs.currentIndex
                            EntryTable {
                                entries: detail.history
                                onOpened: entry => root.openEntry(entry)
                            }
                            EntryTable {
                                entries: detail.purchases
                                onOpened: entry => root.openEntry(entry)
                            }
                            TvDeskTable {
                                columns: [{
                                        "title": L10n.deskDate,
                                        "flex": 3
                                    }, {
                                        "title": L10n.deskOperation,
                                        "flex": 5
                                    }, {
                                        "title": L10n.loyaltyPoints,
                                        "flex": 2,
                                        "end": true
                                    }]
                                rows: detail.loyaltyMoves.map(m => [m.when, m.label, pointsCell])
                                empty: Component {
                                    TvText {
                                        text: L10n.noMovements
                                        color: TvThemeX.tv.muted
                                    }
                                }
                                Component {
                                    id: pointsCell
                                    // The whole cell, so that the end side is the end in Arabic too.
                                    Item {
                                        id: pointsItem
                                        property int row: -1
                                        readonly property var move: pointsItem.row >= 0 && pointsItem.row < detail.loyaltyMoves.length ? detail.loyaltyMoves[pointsItem.row] : null
                                        implicitWidth: 10000
                                        implicitHeight: pointsLabel.implicitHeight
                                        TvText {
                                            id: pointsLabel
                                            width: pointsItem.width
                                            horizontalAlignment: Text.AlignRight
                                            // Points are written left to right.
                                            text: pointsItem.move ? "\u2066" + pointsItem.move.points + "\u2069" : ""
                                            weight: 700
                                            color: pointsItem.move && pointsItem.move.gain ? TvThemeX.tv.success : TvThemeX.tv.danger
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
    // qmllint enable unqualified
}
