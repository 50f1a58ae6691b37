import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The row above the charge button: the park button while parking is on and the café's
// send-order button in café mode, sharing the width; nothing with both off.
RowLayout {
    id: root

    signal parkRequested
    property var tableChoices: ({})
    readonly property int shown: (parked.enabled ? 1 : 0) + (cart.cafeMode ? 1 : 0)
    readonly property real share: shown > 0 ? Math.max(0, (width - spacing * (shown - 1)) / shown) : 0

    visible: parked.enabled || cart.cafeMode
    spacing: 12

    ParkedSheetState {
        id: parked
        services: App.services
    }
    CartPanelState {
        id: cart
        services: App.services
        onNotice: notice => notices.show(notice)
        onCloseNotice: notices.close()
        onTableWanted: {
            // Read once: the sheet does not follow later changes.
            root.tableChoices = cart.tableChoices()
            TvPopups.showTvPopup(root, tablePicker).then(choice => {
                if (choice && choice.label)
                    cart.sendTo(choice.tableId, choice.label)
            })
        }
        onOrderSent: App.router.push("/tables")
    }
    Component.onDestruction: cart.onScreen = false
    TvNotices {
        id: notices
    }

    Button {
        font.capitalization: Font.MixedCase
        objectName: "parkButton"
        // Equal shares of the row, whatever their texts.
        Layout.fillWidth: true
        Layout.preferredWidth: root.share
        Layout.minimumWidth: 0
        visible: parked.enabled
        enabled: parked.canPark
        text: L10n.parkButton
        icon.source: ""
        onClicked: root.parkRequested()
    }
    // Tonal: the primary container's colour.
    Button {
        id: sendButton
        objectName: "sendOrderButton"
        // Equal shares of the row, whatever their texts.
        Layout.fillWidth: true
        Layout.preferredWidth: root.share
        Layout.minimumWidth: 0
        visible: cart.cafeMode
        enabled: cart.canSend
        Material.background: TvThemeX.colors.primaryContainer
        Material.foreground: TvThemeX.colors.onPrimaryContainer
        font.capitalization: Font.MixedCase
        text: cart.sendLabel
        contentItem: RowLayout {
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            TvIcon {
                name: "room_service"
                size: 18
                color: sendButton.enabled ? TvThemeX.colors.onPrimaryContainer : TvThemeX.tv.muted
            }
            TvText {
                Layout.maximumWidth: sendButton.availableWidth - 26
                text: sendButton.text
                textStyle: TvThemeX.text.labelLarge
                color: sendButton.enabled ? TvThemeX.colors.onPrimaryContainer : TvThemeX.tv.muted
                elide: Text.ElideRight
            }
            Item {
                Layout.fillWidth: true
            }
        }
        onClicked: cart.send()
    }

    // Built by the popups' loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: tablePicker
        TablePickerSheet {
            choices: root.tableChoices
        }
    }
    // qmllint enable unqualified
}
