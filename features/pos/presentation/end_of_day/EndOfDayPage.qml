import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Printing
import Talvorin.Theme
import Talvorin.Widgets

// The end of the day ("/pos/end-of-day"): the takings of the open period, the closing and the
// closings so far; or one past Z report ("/pos/z/:id"). Below 760 wide the printable report is
// shown as it prints, with its buttons; from 760 the desktop view shows the same figures.
Item {
    id: root
    objectName: "endOfDayPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property bool wide: day.wideAt(width)

    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    EndOfDayPageState {
        id: day
        objectName: "endOfDayState"
        services: App.services
        language: L10n.localeCode
        dark: TvThemeX.dark
        closingId: root.arguments && root.arguments.closingId ? root.arguments.closingId : ""
        onNavigate: location => App.router.push(location)
        onNotice: (text, tone) => tone === "done" ? TvMessenger.done(text) : TvMessenger.problem(text)
        onOpenExternally: url => Qt.openUrlExternally(url)
    }
    Component.onDestruction: day.onScreen = false

    // Back on this page after the new Z report: the closing button works again.
    Connections {
        target: App.router
        function onLocationChanged() {
            if (App.router.location === root.path)
                day.zPageLeft()
        }
    }

    PermissionCheck {
        id: check
    }

    function toneColor(tone) {
        if (tone === "danger")
            return TvThemeX.tv.danger
        if (tone === "success")
            return TvThemeX.tv.success
        return TvThemeX.colors.onSurface
    }

    function close() {
        if (day.busy)
            return
        check.requirePermission(root, "closeDay").then(allowed => {
            if (allowed && day.onScreen)
                confirm.open()
        })
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 12
        spacing: 0

        PageHeader {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 16
            title: day.pageTitle
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TvSkeleton {
                anchors.fill: parent
                visible: !day.ready
                rows: 8
            }

            // The phone layout, and the report that prints (kept under the desktop view).
            Flickable {
                id: narrow
                objectName: "endOfDayNarrow"
                anchors.fill: parent
                visible: day.ready
                enabled: !root.wide
                interactive: !root.wide
                // Under the desktop view it is only there to be printed.
                Accessible.ignored: root.wide
                contentWidth: width
                contentHeight: narrowColumn.implicitHeight + 32
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                ColumnLayout {
                    id: narrowColumn
                    width: root.wide ? 480 : Math.min(560, narrow.width - 32)
                    x: root.wide ? 16 : (narrow.width - width) / 2
                    y: 12
                    spacing: 12

                    PrintablePreview {
                        objectName: "zReportPreview"
                        Layout.fillWidth: true
                        // Laid out at its width; asked again whenever the figures change.
                        Layout.preferredHeight: day.figures.length >= 0 ? day.reportHeight(width) : 0
                        view: day.report
                        Accessible.name: day.title
                    }
                    TvPrimaryButton {
                        objectName: "zPrint"
                        Layout.fillWidth: true
                        label: day.isClosure ? L10n.reprint : L10n.printLabel
                        trailingIcon: "print"
                        pressAction: () => day.printReport()
                    }
                    EndOfDayButton {
                        objectName: "zShare"
                        Layout.fillWidth: true
                        iconName: "share"
                        label: L10n.shareReport
                        onActivated: day.shareReport()
                    }
                    EndOfDayButton {
                        objectName: "closeDayNarrow"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        visible: !day.isClosure
                        filled: true
                        iconName: "lock_clock"
                        label: L10n.closeDayButton
                        busy: day.busy
                        enabled: !day.busy
                        onActivated: root.close()
                    }
                    TvSectionTitle {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        visible: !day.isClosure
                        text: L10n.zHistory
                    }
                    TvText {
                        Layout.fillWidth: true
                        visible: !day.isClosure && day.history.length === 0
                        horizontalAlignment: Text.AlignHCenter
                        text: L10n.noClosures
                        color: TvThemeX.tv.muted
                    }
                    TvCard {
                        Layout.fillWidth: true
                        visible: !day.isClosure && day.history.length > 0
                        implicitHeight: closures.implicitHeight
                        ColumnLayout {
                            id: closures
                            width: parent.width
                            spacing: 0
                            Repeater {
                                model: day.history
                                ItemDelegate {
                                    id: closureTile
                                    required property var modelData
                                    required property int index
                                    objectName: "closureTile"
                                    Layout.fillWidth: true
                                    implicitHeight: 64
                                    Accessible.name: modelData.number
                                    onClicked: App.router.push(modelData.route)
                                    background: Rectangle {
                                        color: closureTile.hovered || closureTile.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
                                        Rectangle {
                                            visible: closureTile.index > 0
                                            width: parent.width - 32
                                            x: 16
                                            height: 1
                                            color: TvThemeX.tv.line
                                        }
                                    }
                                    contentItem: RowLayout {
                                        spacing: 12
                                        TvIconTile {
                                            size: 40
                                            icon: "lock_clock"
                                        }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 2
                                            TvText {
                                                Layout.fillWidth: true
                                                horizontalAlignment: Text.AlignLeft
                                                text: "\u2066" + closureTile.modelData.number + "\u2069"
                                                weight: 600
                                                elide: Text.ElideRight
                                            }
                                            TvText {
                                                Layout.fillWidth: true
                                                horizontalAlignment: Text.AlignLeft
                                                text: closureTile.modelData.subtitle
                                                textStyle: TvThemeX.text.bodySmall
                                                color: TvThemeX.tv.muted
                                                elide: Text.ElideRight
                                                maximumLineCount: 1
                                            }
                                        }
                                        TvText {
                                            text: closureTile.modelData.net
                                            weight: 700
                                            color: TvThemeX.tv.success
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // The desktop view, over the report.
            Rectangle {
                anchors.fill: parent
                visible: root.wide && day.ready
                color: TvThemeX.tv.background
                // Nothing under it is reached by the pointer.
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                    hoverEnabled: true
                    onWheel: wheel => wheel.accepted = false
                }

                Flickable {
                    id: desk
                    objectName: "endOfDayWide"
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: deskColumn.implicitHeight + 40
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true

                    ColumnLayout {
                        id: deskColumn
                        x: 24
                        y: 8
                        width: desk.width - 48
                        spacing: 16

                        TvDeskHeader {
                            Layout.fillWidth: true
                            subtitle: day.subtitle
                            EndOfDayButton {
                                objectName: "zShareWide"
                                iconName: "share"
                                label: L10n.shareReport
                                onActivated: day.shareReport()
                            }
                            EndOfDayButton {
                                objectName: "zPrintWide"
                                iconName: "print"
                                label: day.isClosure ? L10n.reprint : L10n.printLabel
                                onActivated: day.printReport()
                            }
                            EndOfDayButton {
                                objectName: "closeDayWide"
                                visible: !day.isClosure
                                filled: true
                                iconName: "lock_clock"
                                label: L10n.closeDayButton
                                busy: day.busy
                                enabled: !day.busy
                                onActivated: root.close()
                            }
                        }

                        TvStatRow {
                            Layout.fillWidth: true
                            TvStatCard {
                                icon: "trending_up"
                                label: L10n.reportNet
                                value: day.netText
                                accentColor: TvThemeX.tv.success
                            }
                            TvStatCard {
                                icon: "receipt_long"
                                label: L10n.reportTickets
                                value: day.ticketsText
                            }
                            TvStatCard {
                                icon: "payments"
                                label: L10n.reportExpenses
                                value: day.expensesText
                                accentColor: TvThemeX.tv.danger
                            }
                            TvStatCard {
                                visible: day.showMargin
                                icon: "savings"
                                label: L10n.marginShort
                                value: day.marginText
                                accentColor: TvThemeX.tv.accent
                            }
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 16
                            TvDeskPanel {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                Layout.fillHeight: true
                                title: L10n.deskSalesSummary
                                icon: "summarize"
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Repeater {
                                        model: day.deskFigures
                                        ColumnLayout {
                                            id: figure
                                            required property var modelData
                                            Layout.fillWidth: true
                                            spacing: 0
                                            Rectangle {
                                                Layout.fillWidth: true
                                                Layout.topMargin: 6
                                                Layout.bottomMargin: 6
                                                visible: figure.modelData.divider
                                                implicitHeight: 1
                                                color: TvDesk.line
                                            }
                                            RowLayout {
                                                Layout.fillWidth: true
                                                Layout.preferredHeight: figure.modelData.large ? 40 : 32
                                                TvText {
                                                    Layout.fillWidth: true
                                                    horizontalAlignment: Text.AlignLeft
                                                    text: figure.modelData.label
                                                    weight: figure.modelData.large ? 700 : 500
                                                    elide: Text.ElideRight
                                                }
                                                TvText {
                                                    text: figure.modelData.value
                                                    textStyle: figure.modelData.large ? TvThemeX.text.titleMedium : TvThemeX.text.bodyMedium
                                                    weight: figure.modelData.large ? 700 : 600
                                                    color: figure.modelData.tone === "danger" ? TvThemeX.tv.danger : figure.modelData.tone === "success" ? TvThemeX.tv.success : TvThemeX.colors.onSurface
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                            TvDeskPanel {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                Layout.fillHeight: true
                                title: L10n.reportByMethod
                                icon: "account_balance_wallet"
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    TvText {
                                        Layout.fillWidth: true
                                        Layout.topMargin: 8
                                        visible: day.payments.length === 0
                                        horizontalAlignment: Text.AlignLeft
                                        text: L10n.noSalesTitle
                                        color: TvThemeX.tv.muted
                                    }
                                    Repeater {
                                        model: day.payments
                                        RowLayout {
                                            id: payment
                                            required property var modelData
                                            Layout.fillWidth: true
                                            Layout.preferredHeight: 44
                                            spacing: 12
                                            TvIcon {
                                                name: payment.modelData.icon
                                                size: 22
                                                color: TvThemeX.colors.primary
                                            }
                                            TvText {
                                                Layout.fillWidth: true
                                                horizontalAlignment: Text.AlignLeft
                                                text: payment.modelData.name
                                                elide: Text.ElideRight
                                            }
                                            TvText {
                                                text: payment.modelData.amount
                                                weight: 700
                                            }
                                        }
                                    }
                                }
                            }
                        }

                        TvText {
                            Layout.fillWidth: true
                            visible: !day.isClosure
                            horizontalAlignment: Text.AlignLeft
                            text: L10n.zHistory
                            textStyle: TvThemeX.text.titleMedium
                            weight: 700
                        }
                        TvDeskTable {
                            Layout.fillWidth: true
                            visible: !day.isClosure
                            embedded: true
                            columns: [{
                                    "title": "N°",
                                    "flex": 3
                                }, {
                                    "title": L10n.deskClosedAt,
                                    "flex": 3
                                }, {
                                    "title": L10n.deskClosedBy,
                                    "flex": 3
                                }, {
                                    "title": L10n.reportNet,
                                    "flex": 2,
                                    "end": true
                                }]
                            rows: day.historyCells
                            rowTapAction: index => App.router.push(day.history[index].route)
                            empty: Component {
                                TvText {
                                    horizontalAlignment: Text.AlignHCenter
                                    text: L10n.noClosures
                                    color: TvThemeX.tv.muted
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The confirmation of the closing.
    TvFieldDialog {
        id: confirm
        objectName: "closeDayConfirm"
        parent: Overlay.overlay
        title: L10n.closeDayTitle
        maxWidth: 460
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        contentComponent: Component {
            TvText {
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
                text: L10n.closeDayBody
            }
        }
        TextActionButton {
            label: L10n.cancel
            onClicked: confirm.reject()
        }
        EndOfDayButton {
            objectName: "closeDayYes"
            filled: true
            iconName: "lock_clock"
            label: L10n.closeDayButton
            onActivated: {
                confirm.accept()
                day.closeDay()
            }
        }
    }
}
