pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// One kitchen ticket: its title, age, sender, items and note, and the button to the next step
// (finish in the last column). Everything it shows came from a till: plain text only.
Rectangle {
    id: card

    // {id, title, ageText, ageTone, sentBy, note, items: [{qty, name, note, cancelled}]}
    required property var ticket
    property bool first: false
    property bool last: false
    property color tone: TvThemeX.colors.primary

    signal next
    signal back

    implicitHeight: content.implicitHeight + 3 + 24
    radius: 12
    color: TvThemeX.colors.surface
    border.color: TvThemeX.tv.line
    clip: true

    readonly property color ageColor: ticket.ageTone === "danger" ? TvThemeX.tv.danger
                                      : ticket.ageTone === "warning" ? TvThemeX.tv.warning : TvThemeX.tv.muted
    readonly property color ageBackground: ticket.ageTone === "danger" ? TvThemeX.tv.dangerSoft
                                           : ticket.ageTone === "warning" ? TvThemeX.tv.warningSoft
                                                                          : TvThemeX.colors.surfaceContainer

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        height: 3
        color: card.tone
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        anchors.topMargin: 15
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            TvText {
                Layout.fillWidth: true
                text: card.ticket.title
                textStyle: TvThemeX.text.titleLarge
                weight: 800
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Rectangle {
                objectName: "kdsAge"
                implicitWidth: ageRow.implicitWidth + 12
                implicitHeight: 26
                radius: 13
                color: card.ageBackground
                RowLayout {
                    id: ageRow
                    anchors.centerIn: parent
                    spacing: 4
                    TvIcon {
                        name: "schedule"
                        size: 14
                        color: card.ageColor
                    }
                    TvText {
                        text: card.ticket.ageText
                        textStyle: TvThemeX.text.labelMedium
                        color: card.ageColor
                    }
                }
            }
            Item {
                visible: card.first
                implicitWidth: 12
            }
            ToolButton {
                visible: !card.first
                implicitWidth: 36
                implicitHeight: 36
                icon.source: ""
                contentItem: TvIcon {
                    name: "more_vert"
                    color: TvThemeX.colors.onSurfaceVariant
                }
                onClicked: backMenu.open()
                Menu {
                    id: backMenu
                    MenuItem {
                        objectName: "kdsBackStep"
                        text: L10n.kdsBack
                        icon.source: ""
                        onTriggered: card.back()
                    }
                }
            }
        }
        TvText {
            visible: card.ticket.sentBy !== ""
            text: card.ticket.sentBy
            textStyle: TvThemeX.text.bodySmall
            color: TvThemeX.tv.muted
        }
        Repeater {
            model: card.ticket.items
            delegate: Item {
                id: itemRow
                required property var modelData
                readonly property color ink: modelData.cancelled ? TvThemeX.tv.danger : TvThemeX.colors.onSurface
                // Explicit positions are not mirrored by the layout: the row mirrors them itself.
                readonly property bool rtl: L10n.rightToLeft
                readonly property real labelRoom: cancelledLabel.visible ? cancelledLabel.implicitWidth + 6 : 0
                Layout.fillWidth: true
                implicitHeight: Math.max(qtyText.implicitHeight, nameText.implicitHeight)
                                + (itemNote.visible ? itemNote.implicitHeight : 0)
                TvText {
                    id: qtyText
                    x: itemRow.rtl ? itemRow.width - 44 : 0
                    width: 44
                    text: itemRow.modelData.qty
                    weight: 800
                    font.strikeout: itemRow.modelData.cancelled
                    color: itemRow.ink
                }
                TvText {
                    id: nameText
                    x: itemRow.rtl ? itemRow.labelRoom : 44
                    width: itemRow.width - 44 - itemRow.labelRoom
                    horizontalAlignment: itemRow.rtl ? Text.AlignRight : Text.AlignLeft
                    text: itemRow.modelData.name
                    wrapMode: Text.Wrap
                    font.strikeout: itemRow.modelData.cancelled
                    color: itemRow.ink
                }
                TvText {
                    id: cancelledLabel
                    x: itemRow.rtl ? 0 : itemRow.width - implicitWidth
                    anchors.verticalCenter: qtyText.verticalCenter
                    visible: itemRow.modelData.cancelled
                    text: L10n.kitchenCancelled
                    textStyle: TvThemeX.text.labelSmall
                    weight: 700
                    color: TvThemeX.tv.danger
                }
                TvText {
                    id: itemNote
                    x: itemRow.rtl ? 0 : 44
                    y: Math.max(qtyText.implicitHeight, nameText.implicitHeight)
                    width: itemRow.width - 44
                    horizontalAlignment: itemRow.rtl ? Text.AlignRight : Text.AlignLeft
                    visible: itemRow.modelData.note !== ""
                    text: itemRow.modelData.note
                    wrapMode: Text.Wrap
                    weight: 600
                    color: TvThemeX.tv.warning
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            visible: card.ticket.note !== ""
            implicitHeight: noteText.implicitHeight + 12
            radius: 8
            color: TvThemeX.tv.warningSoft
            TvText {
                id: noteText
                anchors.fill: parent
                anchors.margins: 6
                text: card.ticket.note
                wrapMode: Text.Wrap
                weight: 600
            }
        }
        Button {
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            objectName: card.last ? "kdsFinish" : "kdsNext"
            highlighted: true
            Material.accent: card.last ? TvThemeX.tv.success : TvThemeX.colors.primary
            icon.source: ""
            font.capitalization: Font.MixedCase
            text: card.last ? L10n.kdsDone : L10n.kdsNext
            onClicked: card.next()
        }
    }
}
