pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Stock
import Talvorin.Theme

// The products as rows: picture, name and stock, then the cart quantity and the price.
ListView {
    id: root

    required property TillProductsModel products
    signal picked(string productId)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true
    model: root.products
    // The rows change in place at each keystroke; a list of another length starts at its top.
    Connections {
        target: root.products
        function onCountChanged() {
            root.positionViewAtBeginning()
        }
    }

    delegate: ItemDelegate {
        id: row
        required property string productId
        required property string name
        required property string price
        required property string imagePath
        required property var inCart
        required property string inCartText
        required property var look
        required property string stockText
        width: ListView.view.width
        height: 64
        onClicked: root.picked(row.productId)
        Accessible.name: row.name

        contentItem: RowLayout {
            spacing: 12
            LayoutMirroring.enabled: L10n.rightToLeft
            LayoutMirroring.childrenInherit: true
            ProductAvatar {
                size: 44
                name: row.name
                imagePath: row.imagePath
                product: row.look
            }
            Column {
                Layout.fillWidth: true
                TvText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: row.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textStyle: TvThemeX.text.bodyMedium
                    weight: 600
                }
                TvText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    visible: text.length > 0
                    text: row.stockText
                    elide: Text.ElideRight
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                }
            }
            Row {
                spacing: 8
                QtyBadge {
                    visible: row.inCart > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.inCartText
                }
                TvText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.price
                    textStyle: TvThemeX.text.bodyMedium
                    weight: 700
                    color: TvThemeX.tv.accent
                }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: TvThemeX.tv.line
        }
    }
}
