import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Printing
import Talvorin.Theme
import Talvorin.Widgets

// Shelf labels for one product or several: showLabelsSheet(context, requests), each request
// {barcode, name, price}. Products without a barcode are left out; with none left, a notice
// says so and no sheet opens. The promise resolves when the sheet closes.
Item {
    id: root

    property var requests: []

    LabelSheetState {
        id: counter
    }

    function showLabelsSheet(context, requests) {
        if (counter.countWithBarcode(requests) === 0) {
            TvMessenger.problem(L10n.labelNeedsBarcode)
            return Promise.resolve(undefined)
        }
        root.requests = requests
        return TvPopups.showTvPopup(context, sheet).then(outcome => {
            if (outcome === "needsPrinter")
                TvMessenger.showSnackBar({
                    "text": L10n.labelNeedsPrinter,
                    "actionLabel": L10n.labelPrinterTitle,
                    "onAction": () => App.router.push("/settings/label-printer"),
                    "keep": true
                }, TvNoticeTone.problem)
            return outcome
        })
    }

    // Built by the popup's loader, in this file's context.
    // qmllint disable unqualified
    Component {
        id: sheet
        ColumnLayout {
            id: body
            objectName: "labelSheet"
            implicitWidth: 520
            spacing: 0

            LabelSheetState {
                id: labels
                services: App.services
                language: L10n.localeCode
                Component.onCompleted: setRequests(root.requests)
                onNeedsPrinter: TvPopups.closePopup(body, "needsPrinter")
                onPrinted: all => {
                    if (all)
                        TvMessenger.showSnackBar({ "text": L10n.labelsPrinted }, TvNoticeTone.done)
                    else
                        TvMessenger.showSnackBar({ "text": L10n.printError }, TvNoticeTone.problem)
                }
            }

            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: labels.count > 1 ? L10n.printLabels + " · " + labels.count : L10n.printLabels
                textStyle: TvThemeX.text.titleLarge
                weight: 600
            }
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 4
                visible: labels.skipped > 0
                text: L10n.messages.labelsSkipped(labels.skipped)
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.danger
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 12
                implicitHeight: Math.min(320, previews.implicitHeight + 32)
                radius: 12
                color: TvThemeX.colors.primaryContainer
                Flickable {
                    x: 16
                    y: 16
                    width: parent.width - 32
                    height: parent.height - 32
                    contentWidth: width
                    contentHeight: previews.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    Column {
                        id: previews
                        width: parent.width
                        spacing: 12
                        Repeater {
                            model: labels.previews
                            Rectangle {
                                required property var modelData
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: preview.width + 2
                                height: preview.height + 2
                                color: "white"
                                border.width: 1
                                border.color: TvThemeX.tv.line
                                PrintablePreview {
                                    id: preview
                                    objectName: "labelPreview"
                                    x: 1
                                    y: 1
                                    view: modelData
                                    width: implicitWidth
                                    height: implicitHeight
                                }
                            }
                        }
                    }
                }
            }
            TvText {
                Layout.fillWidth: true
                Layout.topMargin: 6
                horizontalAlignment: Text.AlignHCenter
                text: "\u2066" + labels.widthMm + " × " + labels.heightMm + " mm\u2069"
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
            }
            SettingSwitchRow {
                objectName: "labelShowName"
                Layout.fillWidth: true
                title: L10n.labelShowName
                on: labels.showName
                onSwitched: on => labels.showName = on
            }
            SettingSwitchRow {
                objectName: "labelShowPrice"
                Layout.fillWidth: true
                title: L10n.labelShowPrice
                on: labels.showPrice
                onSwitched: on => labels.showPrice = on
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 8
                TvText {
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                    text: labels.count > 1 ? L10n.labelCopiesEach : L10n.labelCopies
                    textStyle: TvThemeX.text.titleSmall
                    weight: 600
                }
                ToolButton {
                    objectName: "labelCopiesLess"
                    enabled: labels.copies >= 2
                    implicitWidth: 44
                    implicitHeight: 44
                    Accessible.name: "-"
                    onClicked: labels.stepCopies(-1)
                    contentItem: TvIcon {
                        name: "remove"
                        size: 22
                        color: TvThemeX.colors.primary
                        opacity: parent.enabled ? 1 : 0.4
                    }
                }
                TvText {
                    Layout.preferredWidth: 48
                    horizontalAlignment: Text.AlignHCenter
                    text: String(labels.copies)
                    textStyle: TvThemeX.text.titleMedium
                    weight: 700
                }
                ToolButton {
                    objectName: "labelCopiesMore"
                    enabled: labels.copies <= 998
                    implicitWidth: 44
                    implicitHeight: 44
                    Accessible.name: "+"
                    onClicked: labels.stepCopies(1)
                    contentItem: TvIcon {
                        name: "add"
                        size: 22
                        color: TvThemeX.colors.primary
                        opacity: parent.enabled ? 1 : 0.4
                    }
                }
            }
            TvPrimaryButton {
                objectName: "labelPrint"
                Layout.fillWidth: true
                Layout.margins: 16
                label: L10n.printLabels
                loading: labels.busy
                pressAction: () => labels.print()
            }
        }
    }
    // qmllint enable unqualified
}
