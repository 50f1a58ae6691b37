import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Catalogue
import Talvorin.Theme
import Talvorin.Widgets

// One online order in the list (an orderCard map): its number and status, the customer, when
// and how, and the total. A tap opens the order.
ItemDelegate {
    id: root

    required property var modelData

    objectName: "onlineOrderCard"
    padding: 16
    Accessible.name: root.modelData.title
    onClicked: App.router.push(root.modelData.route)

    background: TvCard {
        color: root.down ? TvThemeX.colors.surfaceContainerHigh : TvThemeX.controls.cardColor
    }

    contentItem: ColumnLayout {
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: root.modelData.title
                textStyle: TvThemeX.text.titleSmall
                weight: 700
                elide: Text.ElideRight
            }
            OrderStatusChip {
                status: root.modelData.status
                label: root.modelData.statusLabel
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    textFormat: Text.PlainText
                    text: root.modelData.name
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: root.modelData.subtitle
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    elide: Text.ElideRight
                }
            }
            TvText {
                text: root.modelData.total
                textStyle: TvThemeX.text.titleMedium
                weight: 700
            }
        }
    }
}
