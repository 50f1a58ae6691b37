import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// One invoice or quote ("/invoices/:id"): its customer, lines, discount and tax breakdown; the
// printer prints or shares it. An open quote turns into the till's cart or is cancelled; an
// invoice made from a sale leads back to its receipt.
Item {
    id: root
    objectName: "invoiceDetailPage"

    property string page
    property string path
    property var arguments: ({})

    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    InvoiceDetailState {
        id: detail
        services: App.services
        invoiceId: root.arguments.invoiceId || ""
        language: L10n.localeCode
        onNavigate: (location, replace) => replace ? App.router.go(location) : App.router.push(location)
        onFailed: TvMessenger.problem(L10n.errorUnknown)
    }
    Component.onDestruction: detail.onScreen = false

    PdfPrintSheet {
        id: printSheet
    }

    function printInvoice() {
        return printSheet.showPdfPrintSheet(root, detail)
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The app bar: back, the number and the printer.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
            spacing: 4
            ToolButton {
                objectName: "pageBack"
                visible: App.router.canPop()
                implicitWidth: 48
                implicitHeight: 48
                Accessible.name: L10n.back
                onClicked: App.router.pop()
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
                    size: 24
                    color: TvThemeX.colors.onSurface
                }
            }
            TvText {
                objectName: "invoiceNumber"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.minimumHeight: 48
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                text: detail.loaded ? "\u2066" + detail.number + "\u2069" : ""
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "invoicePrint"
                visible: detail.loaded
                implicitWidth: 48
                implicitHeight: 48
                Accessible.name: L10n.docPrintTitle
                ToolTip.visible: hovered
                ToolTip.text: L10n.docPrintTitle
                onClicked: root.printInvoice()
                contentItem: TvIcon {
                    name: "print"
                    size: 24
                    color: TvThemeX.colors.onSurface
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TvSkeleton {
                anchors.fill: parent
                visible: !detail.loaded
                rows: 8
            }

            Flickable {
                id: scroller
                anchors.fill: parent
                visible: detail.loaded
                contentWidth: width
                contentHeight: body.implicitHeight + 32
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: body
                    width: Math.min(720, scroller.width - 32)
                    x: (scroller.width - width) / 2
                    y: 16
                    spacing: 16

                    // The header card.
                    TvCard {
                        objectName: "invoiceHeader"
                        Layout.fillWidth: true
                        implicitHeight: header.implicitHeight + 32
                        ColumnLayout {
                            id: header
                            x: 16
                            y: 16
                            width: parent.width - 32
                            spacing: 4
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: detail.kindLabel
                                textStyle: TvThemeX.text.labelMedium
                                color: TvThemeX.tv.muted
                            }
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: detail.customerName
                                textStyle: TvThemeX.text.titleLarge
                                weight: 700
                                wrapMode: Text.Wrap
                            }
                            TvText {
                                Layout.fillWidth: true
                                visible: detail.iceLine.length > 0
                                horizontalAlignment: Text.AlignLeft
                                text: detail.iceLine
                                textStyle: TvThemeX.text.bodyMedium
                            }
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: detail.created
                                textStyle: TvThemeX.text.bodyMedium
                                color: TvThemeX.tv.muted
                            }
                            TvText {
                                objectName: "invoiceStatus"
                                Layout.fillWidth: true
                                visible: detail.isQuote
                                horizontalAlignment: Text.AlignLeft
                                text: detail.statusText
                                textStyle: TvThemeX.text.titleSmall
                                weight: 600
                                color: TvThemeX.colors.primary
                            }
                        }
                    }

                    // The lines, the discount, the rates and the total.
                    TvCard {
                        objectName: "invoiceLines"
                        Layout.fillWidth: true
                        implicitHeight: lines.implicitHeight + 16
                        ColumnLayout {
                            id: lines
                            x: 16
                            y: 8
                            width: parent.width - 32
                            spacing: 0
                            Repeater {
                                model: detail.lines
                                InvoiceAmountRow {
                                    required property var modelData
                                    Layout.fillWidth: true
                                    title: modelData.name
                                    subtitle: modelData.subtitle
                                    amount: modelData.amount
                                }
                            }
                            InvoiceAmountRow {
                                objectName: "invoiceDiscount"
                                Layout.fillWidth: true
                                visible: detail.discountText.length > 0
                                title: L10n.discountLabel
                                amount: detail.discountText
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                Layout.topMargin: 4
                                Layout.bottomMargin: 4
                                implicitHeight: 1
                                color: TvThemeX.tv.line
                            }
                            Repeater {
                                model: detail.taxRows
                                InvoiceAmountRow {
                                    required property var modelData
                                    Layout.fillWidth: true
                                    title: modelData.title
                                    subtitle: modelData.subtitle
                                    amount: modelData.amount
                                }
                            }
                            InvoiceAmountRow {
                                objectName: "invoiceTotal"
                                Layout.fillWidth: true
                                title: detail.totalTitle
                                subtitle: detail.totalSubtitle
                                amount: detail.totalText
                                large: true
                            }
                        }
                    }

                    TvPrimaryButton {
                        objectName: "quoteToSale"
                        Layout.fillWidth: true
                        visible: detail.canConvert
                        label: L10n.quoteToSale
                        trailingIcon: "point_of_sale"
                        loading: detail.busy
                        pressAction: () => detail.toSale()
                    }
                    InvoiceOutlinedButton {
                        objectName: "quoteCancel"
                        Layout.fillWidth: true
                        Layout.topMargin: -4
                        visible: detail.canConvert
                        enabled: !detail.busy
                        iconName: "block"
                        tint: TvThemeX.tv.danger
                        text: L10n.quoteCancel
                        onClicked: detail.cancelQuote()
                    }
                    Button {
                        objectName: "invoiceOpenSale"
                        Layout.alignment: Qt.AlignHCenter
                        visible: detail.saleLocation.length > 0
                        flat: true
                        font.capitalization: Font.MixedCase
                        text: L10n.invoiceOpenSale
                        onClicked: App.router.push(detail.saleLocation)
                    }
                }
            }
        }
    }
}
