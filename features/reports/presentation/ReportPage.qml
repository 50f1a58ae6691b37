pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Printing
import Talvorin.Reports
import Talvorin.Theme
import Talvorin.Widgets

// One report for a chosen period: period chips (none for the inventory), the register chips
// or the search and category chips, then key figures, charts and the lines. The print button
// opens the export sheet (the printable ticket, PDF or ticket printer).
Item {
    id: root
    objectName: "reportPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property bool wide: width >= 900

    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    ReportPageState {
        id: report
        objectName: "reportState"
        services: App.services
        language: L10n.localeCode
        kindName: root.arguments && root.arguments.kind ? root.arguments.kind : "daily"
        onNotice: (text, tone) => tone === "done" ? TvMessenger.done(text) : TvMessenger.problem(text)
    }
    Component.onDestruction: report.onScreen = false

    readonly property var periods: [L10n.todayLabel, L10n.periodYesterday, L10n.period7Days, L10n.periodThisMonth, L10n.periodLastMonth, L10n.periodCustom]

    function toneColor(tone) {
        if (tone === "danger")
            return TvThemeX.tv.danger;
        if (tone === "success")
            return TvThemeX.tv.success;
        return TvThemeX.colors.onSurface;
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        ColumnLayout {
            id: column
            x: Math.max(16, (root.width - 1280) / 2)
            y: 12
            width: Math.min(1280, root.width - 32)
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                TvText {
                    Layout.fillWidth: true
                    text: report.title
                    textStyle: TvThemeX.text.headlineSmall
                    weight: 700
                    elide: Text.ElideRight
                }
                ToolButton {
                    objectName: "reportPrint"
                    enabled: report.ready && !report.loading
                    icon.source: ""
                    text: "\ue8ad"
                    font.family: "Material Icons"
                    font.pixelSize: 24
                    ToolTip.visible: hovered
                    ToolTip.text: L10n.printOrPdf
                    onClicked: exportSheet.open()
                }
            }

            Flow {
                Layout.fillWidth: true
                visible: !report.inventory
                spacing: 8
                Repeater {
                    model: root.periods
                    delegate: Button {
                        required property string modelData
                        required property int index
                        objectName: "period_" + index
                        text: modelData
                        checkable: false
                        highlighted: report.period === index
                        flat: report.period !== index
                        onClicked: index === 5 ? customDialog.open() : report.pick(index)
                    }
                }
            }

            Flickable {
                id: registerStrip
                Layout.fillWidth: true
                visible: report.showRegisters
                implicitHeight: registerRow.implicitHeight
                contentWidth: registerRow.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                clip: true
                Row {
                    id: registerRow
                    // The strip starts at the right in Arabic.
                    x: L10n.rightToLeft ? Math.max(0, registerStrip.width - width) : 0
                    spacing: 8
                    Button {
                        objectName: "registersAll"
                        text: L10n.registersAll
                        highlighted: report.registerId === ""
                        flat: report.registerId !== ""
                        onClicked: report.registerId = ""
                    }
                    Repeater {
                        model: report.registers
                        delegate: Button {
                            required property var modelData
                            text: modelData.name
                            highlighted: report.registerId === modelData.id
                            flat: report.registerId !== modelData.id
                            onClicked: report.registerId = modelData.id
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                visible: !report.showRegisters
                spacing: 8
                TextField {
                    objectName: "reportSearch"
                    Layout.fillWidth: true
                    placeholderText: L10n.searchOrScan
                    text: report.query
                    onTextEdited: report.query = text
                }
                Flickable {
                    id: categoryStrip
                    Layout.fillWidth: true
                    implicitHeight: categoryRow.implicitHeight
                    contentWidth: categoryRow.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    Row {
                        id: categoryRow
                        x: L10n.rightToLeft ? Math.max(0, categoryStrip.width - width) : 0
                        spacing: 8
                        Button {
                            text: L10n.all
                            highlighted: report.categoryId === ""
                            flat: report.categoryId !== ""
                            onClicked: report.categoryId = ""
                        }
                        Repeater {
                            model: report.categories
                            delegate: Button {
                                required property var modelData
                                text: modelData.name
                                highlighted: report.categoryId === modelData.id
                                flat: report.categoryId !== modelData.id
                                onClicked: report.categoryId = modelData.id
                            }
                        }
                    }
                }
            }

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: report.loading
                running: visible
            }
            TvText {
                Layout.fillWidth: true
                visible: report.failed
                horizontalAlignment: Text.AlignHCenter
                text: L10n.errorUnknown
                wrapMode: Text.WordWrap
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 40
                visible: report.ready && report.empty
                spacing: 8
                TvIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "bar_chart"
                    size: 56
                    color: TvThemeX.tv.muted
                }
                TvText {
                    Layout.alignment: Qt.AlignHCenter
                    text: L10n.reportEmpty
                    color: TvThemeX.tv.muted
                }
            }

            // Key figures.
            GridLayout {
                Layout.fillWidth: true
                visible: report.ready && !report.empty
                columns: Math.max(1, Math.ceil((column.width + 12) / (290 + 12)))
                columnSpacing: 12
                rowSpacing: 12
                Repeater {
                    model: report.kpis
                    delegate: KpiCard {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.maximumWidth: 290
                        icon: modelData.icon
                        label: modelData.label
                        fixedText: modelData.value
                        figureColor: root.toneColor(modelData.tone)
                    }
                }
            }

            // Charts: the first card, and the second beside it (wide) or, narrow, only the
            // daily report's best days under it.
            GridLayout {
                Layout.fillWidth: true
                visible: report.ready && !report.empty && !report.profit
                columns: root.wide && report.secondChart !== "" ? 3 : 1
                columnSpacing: 12
                rowSpacing: 12

                ChartCard {
                    Layout.fillWidth: true
                    Layout.columnSpan: root.wide && report.secondChart !== "" ? 2 : 1
                    Layout.alignment: Qt.AlignTop
                    title: report.mainLabel
                    subtitle: report.firstSubtitle
                    TrendChart {
                        visible: report.firstChart === "trend"
                        width: parent.width
                        height: visible ? 240 : 0
                        labels: report.trendLabels
                        values: report.trendValues
                        format: v => report.mainText(v)
                        axisText: v => report.axisText(v)
                    }
                    DonutChart {
                        visible: report.firstChart === "donut"
                        width: parent.width
                        height: visible ? implicitHeight : 0
                        items: report.chartItems
                        format: v => report.mainText(v)
                        centreLabel: L10n.totalStock
                        othersLabel: L10n.chartOthers
                    }
                    RankChart {
                        visible: report.firstChart === "rank"
                        width: parent.width
                        items: report.rankItems
                        format: v => report.mainText(v)
                    }
                }
                ChartCard {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    visible: report.secondChart !== "" && (root.wide || report.secondChart === "rank")
                    title: report.secondTitle
                    RankChart {
                        visible: report.secondChart === "rank"
                        width: parent.width
                        items: report.secondRankItems
                        format: v => report.mainText(v)
                    }
                    DonutChart {
                        visible: report.secondChart === "donut"
                        width: parent.width
                        height: visible ? implicitHeight : 0
                        items: report.chartItems
                        format: v => report.mainText(v)
                        centreLabel: L10n.totalStock
                        othersLabel: L10n.chartOthers
                    }
                }
            }

            // The profit statement: its three main amounts as bars, then every line.
            ChartCard {
                Layout.fillWidth: true
                visible: report.ready && !report.empty && report.profit
                title: L10n.reportNet
                RankChart {
                    width: parent.width
                    items: report.profitRankItems
                    format: v => report.money(v)
                }
            }
            ChartCard {
                Layout.fillWidth: true
                visible: report.ready && !report.empty && report.profit
                title: report.title
                Column {
                    width: parent.width
                    Repeater {
                        model: report.profit ? report.lines : []
                        delegate: Item {
                            id: profitLine
                            required property var modelData
                            required property int index
                            width: parent.width
                            height: 40
                            Rectangle {
                                width: parent.width
                                height: 1
                                visible: profitLine.index > 0
                                color: TvThemeX.tv.line
                            }
                            TvText {
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.left: parent.left
                                text: profitLine.modelData.title
                            }
                            TvText {
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.right: parent.right
                                text: profitLine.modelData.main
                                weight: 700
                            }
                        }
                    }
                }
            }

            // The lines: a table on a wide screen, one card per line on a narrow one.
            LinesTable {
                Layout.fillWidth: true
                visible: report.ready && !report.empty && !report.profit && root.wide
                headings: report.headings
                lines: report.lines
                totalCells: report.totalCells
                highlight: report.mainColumn
            }
            Repeater {
                model: report.ready && !report.profit && !root.wide ? report.lines : []
                delegate: Rectangle {
                    id: lineCard
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: cardColumn.implicitHeight + 20
                    radius: 12
                    color: TvThemeX.colors.surface
                    border.color: TvThemeX.tv.line
                    ColumnLayout {
                        id: cardColumn
                        x: 12
                        y: 10
                        width: parent.width - 24
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            TvText {
                                Layout.fillWidth: true
                                text: lineCard.modelData.title
                                textFormat: Text.PlainText
                                weight: 600
                                wrapMode: Text.WordWrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            TvText {
                                text: lineCard.modelData.main
                                color: TvThemeX.colors.primary
                                weight: 700
                            }
                        }
                        TvText {
                            Layout.fillWidth: true
                            text: lineCard.modelData.details
                            textStyle: TvThemeX.text.bodySmall
                            color: TvThemeX.tv.muted
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }
        }
    }

    // A custom range: the first and the last day included, typed day/month/year.
    Dialog {
        id: customDialog
        objectName: "customRangeDialog"
        anchors.centerIn: parent
        modal: true
        title: L10n.periodCustom
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAboutToShow: {
            firstDay.text = Qt.formatDate(report.rangeStart, "dd/MM/yyyy");
            lastDay.text = Qt.formatDate(report.rangeLastDay, "dd/MM/yyyy");
        }
        onAccepted: {
            if (!report.pickCustomText(firstDay.text, lastDay.text))
                TvMessenger.problem(L10n.errorUnknown);
        }
        ColumnLayout {
            spacing: 8
            TextField {
                id: firstDay
                objectName: "customFirst"
                Layout.preferredWidth: 220
                inputMethodHints: Qt.ImhDate
                placeholderText: "01/06/2024"
            }
            TextField {
                id: lastDay
                objectName: "customLast"
                Layout.preferredWidth: 220
                inputMethodHints: Qt.ImhDate
                placeholderText: "30/06/2024"
            }
        }
    }

    // The export sheet: the printable ticket, scaled down to the sheet when wider, and its
    // two ways out.
    Popup {
        id: exportSheet
        objectName: "reportExportSheet"
        modal: true
        x: (root.width - width) / 2
        y: Math.max(0, root.height - height)
        width: Math.min(root.width, 520)
        height: Math.min(root.height, 720)
        padding: 16
        background: Rectangle {
            radius: 16
            color: TvThemeX.colors.primaryContainer
        }
        ColumnLayout {
            anchors.fill: parent
            spacing: 12
            Flickable {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentHeight: preview.height * preview.scale
                PrintablePreview {
                    id: preview
                    objectName: "reportTicketPreview"
                    view: exportSheet.opened ? report.ticket() : null
                    width: 384
                    height: exportSheet.opened ? report.ticketHeight() : 0
                    transformOrigin: Item.TopLeft
                    scale: Math.min(1, parent.width / 384)
                    x: Math.max(0, (parent.width - width * scale) / 2)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Button {
                    objectName: "reportPdf"
                    Layout.fillWidth: true
                    text: "PDF"
                    enabled: !report.busy
                    onClicked: report.exportPdf()
                }
                Button {
                    objectName: "reportTicket"
                    Layout.fillWidth: true
                    highlighted: true
                    text: L10n.printTicket80
                    enabled: !report.busy
                    onClicked: report.printTicket()
                }
            }
        }
    }
}
