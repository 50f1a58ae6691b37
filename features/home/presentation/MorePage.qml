import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// "/more": the account's card, the management pages, the settings (after a manager's PIN when
// the employee may not open them), the language and theme for those who may not, the maker's
// pages and signing out.
Item {
    id: root
    objectName: "morePage"

    property string page
    property string path
    property var arguments: ({})

    readonly property real maxWidth: SettingsLayout.maxWidth(root.Window.window ? root.Window.window.width : width)

    MorePageState {
        id: more
        services: App.services
        language: L10n.localeCode
        onNavigate: location => App.router.push(location)
        onOpenAddress: address => HomeDesktop.openAddress(address)
        onShareText: text => {
            HomeDesktop.copyText(text)
            notices.show({
                "text": L10n.shareAppCopied,
                "tone": "done"
            })
        }
        onPermissionWanted: (permission, location) => {
            check.requirePermission(root, permission).then(allowed => {
                if (allowed)
                    check.lendToOpen(permission, location)
                more.answerPermission(allowed)
            })
        }
    }

    PermissionCheck {
        id: check
    }

    TvNotices {
        id: notices
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(root.maxWidth, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 16

            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: L10n.moreActions
                textStyle: TvThemeX.text.headlineSmall
                weight: 700
            }

            SettingsColumn {
                Layout.fillWidth: true
                entries: more.entries
                elementDelegate: profileCard
                onTileTapped: tile => more.open(tile.id)
            }

            Button {
                id: logoutButton
                objectName: "moreLogout"
                Layout.topMargin: 24 - column.spacing
                Layout.fillWidth: true
                implicitHeight: 52
                flat: true
                Accessible.name: L10n.logout
                onClicked: confirmLogout.open()
                background: Rectangle {
                    radius: 12
                    color: logoutButton.hovered ? Qt.rgba(TvThemeX.tv.danger.r, TvThemeX.tv.danger.g, TvThemeX.tv.danger.b, 0.06) : "transparent"
                    border.width: 1
                    border.color: TvThemeX.tv.danger
                }
                contentItem: RowLayout {
                    spacing: 8
                    Item {
                        Layout.fillWidth: true
                    }
                    TvIcon {
                        name: "logout"
                        size: 20
                        color: TvThemeX.tv.danger
                    }
                    TvText {
                        text: L10n.logout
                        textStyle: TvThemeX.text.labelLarge
                        weight: 600
                        color: TvThemeX.tv.danger
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }

    // The signed-in account: its initial, its name, the store and how to reach it, its role.
    // Built by the column's loader, in this file's context.
    // qmllint disable unqualified
    Component {
        id: profileCard
        TvCard {
            objectName: "moreProfile"
            implicitHeight: cardRow.implicitHeight + 32
            RowLayout {
                id: cardRow
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 14
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 52
                    implicitHeight: 52
                    radius: 26
                    color: TvThemeX.colors.primaryContainer
                    TvText {
                        anchors.centerIn: parent
                        text: more.profile.initial || ""
                        textFormat: Text.PlainText
                        textStyle: TvThemeX.text.titleLarge
                        weight: 700
                        color: TvThemeX.colors.primary
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    TvText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: more.profile.fullName || ""
                        textFormat: Text.PlainText
                        textStyle: TvThemeX.text.titleMedium
                        weight: 700
                        elide: Text.ElideRight
                    }
                    TvText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: more.profile.storeLine || ""
                        textFormat: Text.PlainText
                        textStyle: TvThemeX.text.bodyMedium
                        color: TvThemeX.tv.muted
                        elide: Text.ElideRight
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        TvText {
                            Layout.maximumWidth: cardRow.width - 180
                            // Numbers and addresses read left to right in every language.
                            LayoutMirroring.enabled: false
                            horizontalAlignment: L10n.rightToLeft ? Text.AlignRight : Text.AlignLeft
                            text: more.profile.contactLine || ""
                            textFormat: Text.PlainText
                            textStyle: TvThemeX.text.bodySmall
                            color: TvThemeX.tv.muted
                            elide: Text.ElideRight
                        }
                        TvText {
                            id: unverified
                            visible: more.profile.unverified === true
                            text: L10n.notVerified
                            textStyle: TvThemeX.text.labelSmall
                            color: TvThemeX.tv.muted
                            HoverHandler {
                                id: unverifiedHover
                            }
                            ToolTip.visible: unverifiedHover.hovered
                            ToolTip.text: L10n.notVerifiedHelp
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                    }
                }
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: roleText.implicitWidth + 20
                    implicitHeight: 26
                    radius: 13
                    color: TvThemeX.colors.primaryContainer
                    TvText {
                        id: roleText
                        anchors.centerIn: parent
                        text: more.profile.role || ""
                        textStyle: TvThemeX.text.labelMedium
                        weight: 600
                        color: TvThemeX.colors.primary
                    }
                }
            }
        }
    }

    // qmllint enable unqualified

    TvFieldDialog {
        id: confirmLogout
        objectName: "logoutConfirm"
        property bool confirmed: false
        parent: Overlay.overlay
        title: L10n.logoutConfirmTitle
        maxWidth: 420
        onAboutToShow: confirmed = false
        onAccepted: confirmed = true
        onClosed: {
            if (confirmed)
                more.logout()
        }
        contentComponent: Component {
            TvText {
                horizontalAlignment: Text.AlignLeft
                text: L10n.logoutConfirmBody
                wrapMode: Text.Wrap
                textStyle: TvThemeX.text.bodyMedium
            }
        }
        TextActionButton {
            label: L10n.cancel
            onClicked: confirmLogout.reject()
        }
        TvPrimaryButton {
            objectName: "logoutConfirmButton"
            label: L10n.logout
            pressAction: () => confirmLogout.accept()
        }
    }
}
