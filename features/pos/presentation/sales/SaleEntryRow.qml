import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// One entry of the sales history: a day band (the day and its takings) or one sale (number and
// amount, the time, item count, status and methods, the customer and seller).
Item {
    id: root

    required property string kind
    required property string label
    required property string total
    required property bool first
    required property string saleId
    required property string number
    required property string amount
    required property bool cancelled
    required property string icon
    required property string when
    required property string status
    required property string tone
    required property string methods
    required property string customer
    required property bool divider
    property color toneColor: TvThemeX.tv.success

    signal opened(string saleId)

    implicitHeight: kind === "day" ? band.height + (first ? 8 : 16) : Math.max(64, saleRow.implicitHeight + 16)

    // The day band.
    Rectangle {
        id: band
        visible: root.kind === "day"
        x: 12
        y: root.first ? 8 : 16
        width: root.width - 24
        height: 34
        radius: 8
        color: TvThemeX.colors.surfaceContainerHighest
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: root.label
                textStyle: TvThemeX.text.labelLarge
                weight: 700
                elide: Text.ElideRight
            }
            TvText {
                visible: root.total.length > 0
                text: root.total
                textStyle: TvThemeX.text.labelLarge
                color: TvThemeX.tv.muted
            }
        }
    }

    // One sale.
    ItemDelegate {
        id: tap
        visible: root.kind === "sale"
        anchors.fill: parent
        objectName: "saleRow"
        Accessible.name: root.number + " " + root.amount + " " + root.status
        onClicked: root.opened(root.saleId)
        background: Rectangle {
            color: tap.hovered || tap.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
        }
        contentItem: Item {}
    }
    RowLayout {
        id: saleRow
        visible: root.kind === "sale"
        x: 16
        width: root.width - 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        TvIconTile {
            size: 40
            icon: root.icon === "cancelled" ? "block" : root.icon === "refunded" ? "undo" : "receipt"
            color: root.icon === "cancelled" ? TvThemeX.tv.danger : undefined
            background: root.icon === "cancelled" ? TvThemeX.tv.dangerSoft : undefined
        }
        ColumnLayout {
            id: lines
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    // The number reads left to right in every language.
                    text: "\u2066" + root.number + "\u2069"
                    textStyle: TvThemeX.text.titleSmall
                    weight: 600
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                    elide: Text.ElideRight
                }
                TvText {
                    text: root.amount
                    textStyle: TvThemeX.text.titleSmall
                    weight: 600
                    font.strikeout: root.cancelled
                    color: root.cancelled ? TvThemeX.tv.faint : TvThemeX.colors.onSurface
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TvText {
                    Layout.maximumWidth: lines.width * 0.6
                    horizontalAlignment: Text.AlignLeft
                    text: root.when
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    elide: Text.ElideRight
                }
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignRight
                    textFormat: Text.StyledText
                    text: "<b><font color='" + root.toneColor + "'>" + root.status + "</font></b>"
                          + (root.methods.length > 0 ? "<font color='" + TvThemeX.tv.muted + "'>\u00A0· " + root.methods.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</font>" : "")
                    textStyle: TvThemeX.text.bodySmall
                    elide: Text.ElideRight
                }
            }
            RowLayout {
                Layout.fillWidth: true
                visible: root.customer.length > 0
                spacing: 4
                TvIcon {
                    name: "person"
                    size: 14
                    color: TvThemeX.tv.muted
                }
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: root.customer
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    elide: Text.ElideRight
                }
            }
        }
    }
    Rectangle {
        visible: root.kind === "sale" && root.divider
        anchors.bottom: parent.bottom
        x: 68
        width: root.width - 84
        height: 1
        color: TvThemeX.tv.line
    }
}
