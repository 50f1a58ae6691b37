import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Suppliers
import Talvorin.Theme
import Talvorin.Widgets

// One supplier's account: who, what the shop still owes, pay, call, adjust the debt, edit, and
// the ledger. One column below 760 pixels, two panes from 760 on. An id no supplier of the
// account has shows "not found" with a way back.
Item {
    id: root
    objectName: "supplierDetailPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property bool wide: width >= 760

    SupplierDetailState {
        id: detail
        services: App.services
        supplierId: root.arguments && root.arguments.supplierId ? root.arguments.supplierId : ""
        onDone: text => TvMessenger.done(text)
        onProblem: text => TvMessenger.problem(text)
    }
    Component.onDestruction: detail.onScreen = false

    SupplierEditor {
        id: editor
    }
    DebtAdjust {
        id: debtAdjust
    }
    PermissionCheck {
        id: check
    }

    function edit() {
        editor.editSupplierDialog(root, detail.canDebt, detail.supplier, "").then(input => {
                if (input)
                    detail.update(input);
            });
    }

    function paySupplier() {
        if (!detail.canPay)
            return;
        check.requirePermission(root, "suppliers").then(allowed => {
                if (!allowed || !detail.onScreen)
                    return;
                root.pendingPay = {
                    "id": detail.supplierId,
                    "debt": detail.debt
                };
                TvPopups.showTvPopup(root, payComponent).then(notice => {
                        if (notice)
                            TvMessenger.done(notice);
                    });
            });
    }

    function adjustDebt() {
        check.requirePermission(root, "suppliers").then(allowed => {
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

    property var pendingPay: ({})

    // Built by the popup's loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: payComponent
        SupplierPaySheet {
            Component.onCompleted: start(root.pendingPay.id, root.pendingPay.debt)
        }
    }

    // qmllint enable unqualified
    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    TvSkeleton {
        anchors.fill: parent
        visible: !detail.found && !detail.missing
        rows: 8
        withAppBar: true
    }

    ColumnLayout {
        objectName: "supplierNotFound"
        anchors.centerIn: parent
        width: Math.min(424, root.width - 32)
        visible: detail.missing
        spacing: 16
        TvEmptyState {
            Layout.fillWidth: true
            icon: "local_shipping"
            title: L10n.supplierNotFound
        }
        Button {
            objectName: "supplierNotFoundBack"
            Layout.alignment: Qt.AlignHCenter
            font.capitalization: Font.MixedCase
            text: L10n.back
            onClicked: App.router.pop()
        }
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
            objectName: "supplierNarrow"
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
                        objectName: "supplierEditIcon"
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
                            text: L10n.supplierOwed
                            textStyle: TvThemeX.text.bodySmall
                            color: TvThemeX.tv.muted
                        }
                        TvText {
                            objectName: "supplierDebt"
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
                        objectName: "payTile"
                        Layout.fillWidth: true
                        icon: "payments"
                        label: L10n.paySupplier
                        tapAction: detail.canPay ? () => root.paySupplier() : null
                    }
                    TvActionTile {
                        objectName: "callTile"
                        Layout.fillWidth: true
                        icon: "phone"
                        label: L10n.orderCall
                        tapAction: detail.canCall ? () => detail.call() : null
                    }
                }
                TvActionTile {
                    objectName: "adjustTile"
                    Layout.fillWidth: true
                    icon: "tune"
                    label: L10n.debtAdjust
                    tapAction: () => root.adjustDebt()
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
                                enabled: modelData.route.length > 0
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
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                        }
                                        TvText {
                                            Layout.fillWidth: true
                                            horizontalAlignment: Text.AlignLeft
                                            text: entryRow.modelData.when + (entryRow.modelData.note.length > 0 ? " · " + entryRow.modelData.note : "")
                                            textFormat: Text.PlainText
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
                objectName: "supplierWide"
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
                        objectName: "supplierEditButton"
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
                                            icon: "local_shipping"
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
                                    Rectangle {
                                        Layout.fillWidth: true
                                        implicitHeight: 1
                                        color: TvDesk.line
                                    }
                                    TvText {
                                        Layout.fillWidth: true
                                        horizontalAlignment: Text.AlignLeft
                                        text: L10n.supplierOwed
                                        textStyle: TvThemeX.text.bodySmall
                                        color: TvThemeX.tv.muted
                                    }
                                    TvText {
                                        objectName: "supplierDebtWide"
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
                                        objectName: "payButton"
                                        Layout.fillWidth: true
                                        highlighted: true
                                        font.capitalization: Font.MixedCase
                                        enabled: detail.canPay
                                        text: L10n.paySupplier
                                        onClicked: root.paySupplier()
                                    }
                                    Button {
                                        objectName: "callButton"
                                        Layout.fillWidth: true
                                        font.capitalization: Font.MixedCase
                                        enabled: detail.canCall
                                        text: L10n.orderCall
                                        onClicked: detail.call()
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
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
