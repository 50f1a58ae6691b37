import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Auth
import Talvorin.Employees
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The device's link to the cloud account: linked, its state and the two buttons; unlinked, the
// automatic link or, once it stopped, its reason and the link by hand.
TvCard {
    id: root
    objectName: "cloudCard"

    // Inside a desk panel: no card within the panel.
    property bool flat: false

    color: flat ? "transparent" : TvThemeX.controls.cardColor
    border.width: flat ? 0 : TvThemeX.controls.cardBorderWidth
    implicitHeight: column.implicitHeight + (flat ? 0 : 32)

    CloudCardState {
        id: cloud
        services: App.services
        messenger: TvMessenger
        interfaceLanguage: L10n.localeCode
        onPasswordDialogWanted: passwordDialog.open()
        onCodeDialogWanted: (channel, target) => codeDialog.ask(channel, target)
        onCodeDialogDone: codeDialog.close()
        onDevicesWanted: rows => {
            devicesSheet.rows = rows
            devicesSheet.open()
        }
    }

    CloudPasswordDialog {
        id: passwordDialog
        parent: Overlay.overlay
        onConfirmed: password => cloud.linkWithPassword(password)
    }

    CloudCodeDialog {
        id: codeDialog
        parent: Overlay.overlay
        cardState: cloud
        onClosed: cloud.codeDialogClosed()
    }

    CloudDevicesSheet {
        id: devicesSheet
        parent: Overlay.overlay
        onRevokeWanted: id => cloud.revoke(id)
    }

    ColumnLayout {
        id: column
        x: root.flat ? 0 : 16
        y: root.flat ? 0 : 16
        width: root.width - (root.flat ? 0 : 32)
        spacing: 10

        // Linked.
        RowLayout {
            Layout.fillWidth: true
            visible: cloud.linked
            spacing: 10
            TvIcon {
                name: cloud.errorText.length > 0 ? "cloud_off" : "cloud_done"
                size: 24
                color: cloud.errorText.length > 0 ? TvThemeX.tv.danger : TvThemeX.tv.success
            }
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: cloud.errorText.length > 0 ? cloud.errorText : L10n.cloudLinkedTitle
                textStyle: TvThemeX.text.titleSmall
                weight: 600
                wrapMode: Text.Wrap
            }
            TvSpinner {
                visible: cloud.syncing
                implicitWidth: 18
                implicitHeight: 18
            }
        }
        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            visible: cloud.linked
            text: cloud.subtitle
            textStyle: TvThemeX.text.bodySmall
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            visible: cloud.linked
            spacing: 10
            OutlinedAction {
                objectName: "cloudSyncNow"
                Layout.fillWidth: true
                iconName: "sync"
                label: L10n.cloudSyncNow
                enabled: !cloud.syncing
                onClicked: cloud.syncNow()
            }
            OutlinedAction {
                objectName: "cloudDevices"
                Layout.fillWidth: true
                iconName: "devices"
                label: L10n.cloudDevices
                onClicked: cloud.showDevices()
            }
        }

        // Not linked.
        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            visible: !cloud.linked
            text: L10n.cloudNotLinked
            textStyle: TvThemeX.text.titleSmall
            weight: 600
            wrapMode: Text.Wrap
        }
        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            visible: !cloud.linked
            text: L10n.cloudNotLinkedBody
            textStyle: TvThemeX.text.bodySmall
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            visible: !cloud.linked && cloud.stoppedText.length === 0
            spacing: 10
            TvSpinner {
                visible: cloud.syncing
                implicitWidth: 18
                implicitHeight: 18
            }
            TvIcon {
                visible: !cloud.syncing
                name: "cloud_sync"
                size: 22
                color: TvThemeX.colors.primary
            }
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: L10n.cloudAutoLink
                textStyle: TvThemeX.text.bodyMedium
                wrapMode: Text.Wrap
            }
        }
        TvBanner {
            objectName: "cloudStopped"
            Layout.fillWidth: true
            visible: !cloud.linked && cloud.stoppedText.length > 0
            tone: TvBannerTone.error
            text: cloud.stoppedText
        }
        TvPrimaryButton {
            objectName: "cloudLinkCode"
            Layout.fillWidth: true
            visible: !cloud.linked && cloud.stoppedText.length > 0
            label: L10n.cloudLinkCode
            loading: cloud.busy || cloud.syncing
            pressAction: () => cloud.linkWithCode()
        }
        TextActionButton {
            objectName: "cloudLinkPassword"
            Layout.alignment: Qt.AlignHCenter
            visible: !cloud.linked && cloud.stoppedText.length > 0
            enabled: !cloud.busy && !cloud.syncing
            label: L10n.cloudLinkPassword
            onClicked: passwordDialog.open()
        }
    }
}
