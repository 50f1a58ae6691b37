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
// bin deletes one after a confirmation.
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
        delegate: TvPressable {
            id: card
            required property var modelData
            objectName: "parkedTicket"
            width: ListView.view.width
            height: 68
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
                anchors.rightMargin: 4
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
                ToolButton {
                    ToolTip.visible: hovered
                    ToolTip.text: L10n.delete_
                    Accessible.name: L10n.delete_
                    onClicked: {
                        root.deleting = card.modelData.id
                        confirm.open()
                    }
                    contentItem: TvIcon {
                        name: "delete_outline"
                        color: TvThemeX.tv.danger
                    }
                }
            }
        }
    }

    Dialog {
        id: confirm
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(440, parent ? parent.width - 32 : 440)
        title: parked.deleteTitle(root.deleting)
        standardButtons: Dialog.Cancel | Dialog.Ok
        onAccepted: parked.remove(root.deleting)
        TvText {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: L10n.parkedDeleteBody
            wrapMode: Text.Wrap
        }
    }
}
