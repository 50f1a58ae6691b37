import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// Invoices and quotes ("/invoices"): one tab per kind, the invoices first, switched by a tap or
// a swipe; a row opens its document.
Item {
    id: root
    objectName: "invoicesPage"

    property string page
    property string path
    property var arguments: ({})

    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The app bar: back and the title.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 16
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
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.minimumHeight: 48
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                text: L10n.invoicesTitle
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }

        TabBar {
            id: tabs
            objectName: "invoiceTabs"
            Layout.fillWidth: true
            currentIndex: swipe.currentIndex
            // The style's own bar turns black in a mirrored window.
            background: Rectangle {
                color: TvThemeX.colors.surface
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: TvThemeX.tv.line
                }
            }
            TabButton {
                objectName: "invoicesTab"
                font.capitalization: Font.MixedCase
                text: L10n.permInvoices
            }
            TabButton {
                objectName: "quotesTab"
                font.capitalization: Font.MixedCase
                text: L10n.quotesTab
            }
        }

        SwipeView {
            id: swipe
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            currentIndex: tabs.currentIndex

            InvoiceListPanel {
                kind: "invoice"
                title: L10n.permInvoices
                icon: "receipt_long"
                emptyText: L10n.invoicesEmpty
            }
            InvoiceListPanel {
                kind: "quote"
                title: L10n.quotesTab
                icon: "request_quote"
                emptyText: L10n.quotesEmpty
            }
        }
    }
}
