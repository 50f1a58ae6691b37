pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The tickets on hold, oldest first: a tap resumes one (the cart on hand is parked first), the
// bin deletes one after the danger confirmation.
TillPopupBody {
    id: root

    bodyWidth: 520
    spacing: 8

    ParkedSheetState {
        id: parked
        services: App.services
        onClosed: TvPopups.closePopup(root, true)
    }
    Component.onDestruction: parked.onScreen = false

    property string deleting

    TvText {
        text: L10n.parkedTickets
        textStyle: TvThemeX.text.headlineSmall
        weight: 700
    }
    TvEmptyState {
        objectName: "parkedEmpty"
        visible: parked.count === 0
        Layout.fillWidth: true
        icon: "pause"
        title: L10n.parkedEmptyTitle
        body: L10n.parkedEmptyBody
    }
    ListView {
        visible: parked.count > 0
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight, (root.Window.window ? root.Window.window.height * 0.85 : 600) - 120)
        clip: true
        spacing: 8
        model: parked.tickets
        // The card resumes on a tap; the bin stands over it, outside the card's press area, so
        // that a press on it deletes rather than resumes.
        delegate: Item {
            id: card
            required property var modelData
            width: ListView.view.width
            height: 68
            TvPressable {
                objectName: "parkedTicket"
                anchors.fill: parent
                tapAction: () => parked.resume(card.modelData.id)
                Accessible.name: card.modelData.label
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: TvThemeX.colors.surface
                    border.width: 1
                    border.color: TvThemeX.tv.line
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    // Room for the bin at the end.
                    anchors.rightMargin: 4 + bin.width
                    spacing: 12
                    TvIcon {
                        name: "pause"
                        color: TvThemeX.colors.primary
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        TvText {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: card.modelData.label
                            elide: Text.ElideRight
                            weight: 600
                        }
                        TvText {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: card.modelData.subtitle
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textStyle: TvThemeX.text.bodySmall
                            color: TvThemeX.tv.muted
                        }
                    }
                    TvText {
                        text: card.modelData.total
                        weight: 700
                        color: TvThemeX.colors.primary
                    }
                }
            }
            ToolButton {
                id: bin
                objectName: "parkedDelete"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                ToolTip.visible: hovered
                ToolTip.text: L10n.delete_
                Accessible.name: L10n.delete_
                onClicked: root.askDelete(card.modelData.id)
                contentItem: TvIcon {
                    name: "delete_outline"
                    color: TvThemeX.tv.danger
                }
            }
        }
    }

    function askDelete(id) {
        root.deleting = id
        confirm.title = parked.deleteTitle(id)
        confirm.ask()
    }

    ParkedDeleteDialog {
        id: confirm
        onAnswer: yes => {
            if (yes)
                parked.remove(root.deleting)
        }
    }
}
