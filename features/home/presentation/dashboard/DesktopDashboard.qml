pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Reports
import Talvorin.Theme
import Talvorin.Widgets

// The home body on a wide window: the period's chips, five key figures (four without the
// permission for reports), the café's block in café mode, the trend and the payment mix, then
// the best sellers, the latest sales and the watch list. It keeps no state: everything comes from the page's view-model.
Flickable {
    id: root

    required property var state
    // The café's block goes between the key figures and the charts.
    property bool cafeMode: false
    signal pickRange
    signal expiringWanted

    readonly property real contentW: width - 48
    // Icons above the texts when a card would be narrower than 190.
    readonly property bool stacked: (contentW - 64) / 5 < 190

    contentWidth: width
    contentHeight: column.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    component CardTitle: RowLayout {
        id: titleRow
        property string title
        property string actionText
        property string actionIcon
        signal action
        Layout.fillWidth: true
        spacing: 8
        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: titleRow.title
            textStyle: TvThemeX.text.titleMedium
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Button {
            visible: titleRow.actionText.length > 0
            flat: true
            text: titleRow.actionText
            onClicked: titleRow.action()
        }
    }

    component EmptyText: TvText {
        Layout.fillWidth: true
        Layout.fillHeight: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: TvThemeX.tv.muted
        wrapMode: Text.WordWrap
    }

    component ListRow: RowLayout {
        id: listRow
        property string rank
        property string title
        property string subtitle
        property string trailing
        property bool struck: false
        spacing: 10
        Rectangle {
            visible: listRow.rank.length > 0
            implicitWidth: 26
            implicitHeight: 26
            radius: 7
            color: Qt.rgba(TvThemeX.colors.primary.r, TvThemeX.colors.primary.g, TvThemeX.colors.primary.b, 0.12)
            TvText {
                anchors.centerIn: parent
                text: listRow.rank
                weight: 700
                size: 12
                color: TvThemeX.colors.primary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: listRow.title
                font.strikeout: listRow.struck
                elide: Text.ElideRight
                maximumLineCount: 1
                weight: 600
            }
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: listRow.subtitle
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        TvText {
            text: listRow.trailing
            weight: 700
        }
    }

    ColumnLayout {
        id: column
        x: 24
        y: 16
        width: root.contentW
        spacing: 16

        DashPeriodBar {
            Layout.fillWidth: true
            state: root.state
            compact: false
            onPickRange: root.pickRange()
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            Repeater {
                model: root.state.keyFigures
                delegate: TvCard {
                    id: kpi
                    required property var modelData
                    required property int index
                    objectName: "keyFigure" + index
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    implicitHeight: kpiBody.implicitHeight + 28
                    readonly property color accent: [TvThemeX.colors.primary, TvThemeX.tv.accent, TvThemeX.tv.success, TvThemeX.tv.warning, TvThemeX.tv.danger][index % 5]
                    GridLayout {
                        id: kpiBody
                        x: 14
                        width: kpi.width - 28
                        anchors.verticalCenter: parent.verticalCenter
                        columns: root.stacked ? 1 : 2
                        columnSpacing: 12
                        rowSpacing: 8
                        TvIconTile {
                            icon: kpi.modelData.icon
                            size: 40
                            color: kpi.accent
                            background: Qt.rgba(kpi.accent.r, kpi.accent.g, kpi.accent.b, 0.12)
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            TvText {
                                horizontalAlignment: Text.AlignLeft
                                Layout.fillWidth: true
                                text: kpi.modelData.label
                                textStyle: TvThemeX.text.bodySmall
                                color: TvThemeX.tv.muted
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            TvText {
                                horizontalAlignment: Text.AlignLeft
                                objectName: "keyFigureValue"
                                Layout.fillWidth: true
                                Layout.preferredHeight: lineHeight
                                text: kpi.modelData.value
                                textStyle: TvThemeX.text.titleLarge
                                size: 22
                                weight: 800
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 10
                                maximumLineCount: 1
                            }
                            TvText {
                                horizontalAlignment: Text.AlignLeft
                                objectName: "changeLine"
                                visible: kpi.modelData.change.length > 0
                                Layout.fillWidth: true
                                text: kpi.modelData.change
                                textStyle: TvThemeX.text.bodySmall
                                weight: 700
                                color: kpi.modelData.changeUp ? TvThemeX.tv.success : TvThemeX.tv.danger
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                    }
                }
            }
        }

        // Made only while café mode is on, in a positioner (see the phone dashboard).
        Column {
            id: cafeBlock
            Layout.fillWidth: true
            visible: root.cafeMode
            Repeater {
                model: root.cafeMode ? 1 : 0
                CafeHome {
                    width: cafeBlock.width
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 275
            spacing: 16
            TvCard {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 2
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    CardTitle {
                        title: root.state.trendTitle
                        actionText: L10n.reportsTitle
                        onAction: App.router.go(root.state.routeTo("reports"))
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 180
                        // A new period builds a new chart, so its growth plays again.
                        Repeater {
                            model: root.state.trendShown ? [root.state.periodKey] : []
                            delegate: TrendChart {
                                width: parent ? parent.width : 0
                                height: 180
                                labels: root.state.chartLabels
                                values: root.state.chartValues
                                format: v => root.state.money(v)
                                axisText: v => root.state.axisText(v)
                                compact: false
                            }
                        }
                        ColumnLayout {
                            anchors.centerIn: parent
                            width: parent.width
                            visible: root.state.hasStats && !root.state.trendShown
                            spacing: 4
                            TvIcon {
                                Layout.alignment: Qt.AlignHCenter
                                name: "insights"
                                size: 32
                                color: TvThemeX.tv.muted
                            }
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: L10n.dashChartEmptyTitle
                                weight: 700
                            }
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: L10n.dashChartEmptyBody
                                color: TvThemeX.tv.muted
                                wrapMode: Text.WordWrap
                            }
                        }
                    }
                }
            }
            TvCard {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    CardTitle {
                        title: L10n.reportPayments
                    }
                    EmptyText {
                        visible: root.state.paymentItems.length === 0
                        text: L10n.dashNoSales
                    }
                    ScrollView {
                        visible: root.state.paymentItems.length > 0
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        contentWidth: availableWidth
                        RankChart {
                            width: parent.width
                            items: root.state.paymentItems
                            format: v => root.state.money(v)
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            TvCard {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                implicitHeight: Math.max(240, top6.implicitHeight + 32)
                ColumnLayout {
                    id: top6
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10
                    CardTitle {
                        title: L10n.dashTopProducts
                    }
                    EmptyText {
                        visible: root.state.topProducts.length === 0
                        text: L10n.dashNoSales
                    }
                    Repeater {
                        model: root.state.topProducts
                        delegate: ListRow {
                            required property var modelData
                            Layout.fillWidth: true
                            rank: modelData.rank
                            title: modelData.title
                            subtitle: modelData.subtitle
                            trailing: modelData.trailing
                        }
                    }
                    Item {
                        Layout.fillHeight: true
                    }
                }
            }
            TvCard {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                implicitHeight: Math.max(240, recent.implicitHeight + 32)
                ColumnLayout {
                    id: recent
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10
                    CardTitle {
                        title: L10n.recentSales
                        actionText: L10n.seeAll
                        onAction: App.router.go(root.state.routeTo("sales"))
                    }
                    EmptyText {
                        visible: root.state.recentSales.length === 0
                        text: L10n.noSalesYet
                    }
                    Repeater {
                        model: root.state.recentSales
                        delegate: ListRow {
                            id: saleRow
                            required property var modelData
                            objectName: "recentSale"
                            Layout.fillWidth: true
                            title: modelData.title
                            subtitle: modelData.subtitle
                            trailing: modelData.trailing
                            struck: modelData.struck
                            TapHandler {
                                onTapped: App.router.push(root.state.saleRoute(saleRow.modelData.id))
                            }
                        }
                    }
                    Item {
                        Layout.fillHeight: true
                    }
                }
            }
            TvCard {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                implicitHeight: Math.max(240, alerts.implicitHeight + 32)
                ColumnLayout {
                    id: alerts
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10
                    CardTitle {
                        title: L10n.alertsTitle
                    }
                    DashWatchList {
                        Layout.fillWidth: true
                        state: root.state
                        embedded: true
                        onExpiringWanted: root.expiringWanted()
                    }
                    Item {
                        Layout.fillHeight: true
                    }
                }
            }
        }
    }
}
