import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Auth
import Talvorin.Employees
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The shop and the account: the profile, the password, the account's deletion, the cloud,
// the kiosk switches and the till's settings. One column below 760 pixels, two from 760.
Item {
    id: root
    objectName: "shopSettingsPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property bool wide: shop.isWide(width)

    SettingsPageState {
        id: shop
        services: App.services
        messenger: TvMessenger
        interfaceLanguage: L10n.localeCode
        onPermissionWanted: name => permissions.requirePermission(root, name).then(ok => shop.answerPermission(ok))
        onPasswordDeletionWanted: deleteDialog.open()
        onCodeDeletionWanted: (channel, target) => codeDialog.ask(channel, target)
    }

    PermissionCheck {
        id: permissions
    }

    Rectangle {
        anchors.fill: parent
        color: root.wide ? TvDesk.head : TvThemeX.tv.background
    }

    PasswordChangeDialog {
        id: passwordDialog
        parent: Overlay.overlay
        pageState: shop
    }

    DeleteAccountDialog {
        id: deleteDialog
        parent: Overlay.overlay
        onConfirmed: password => shop.confirmDeletion(password)
    }

    DeleteCodeDialog {
        id: codeDialog
        parent: Overlay.overlay
        entry: shop.codeEntry
        onConfirmed: code => shop.confirmDeletionWithCode(code)
        onClosed: shop.codeDialogClosed()
    }

    // The blocks, placed by either layout.
    // qmllint disable unqualified
    Component {
        id: shopFields
        ColumnLayout {
            spacing: 12
            TvTextField {
                objectName: "shopStoreName"
                Layout.fillWidth: true
                label: L10n.storeNameLabel
                text: shop.storeName
                maximumLength: 120
                onEdited: value => shop.storeName = value
            }
            TvTextField {
                objectName: "shopCity"
                Layout.fillWidth: true
                label: L10n.cityLabel
                text: shop.city
                maximumLength: 80
                onEdited: value => shop.city = value
            }
            TvTextField {
                objectName: "shopFullName"
                Layout.fillWidth: true
                label: L10n.fullNameLabel
                text: shop.fullName
                textCapitalization: "words"
                maximumLength: 120
                onEdited: value => shop.fullName = value
            }
        }
    }
    Component {
        id: contactFields
        ColumnLayout {
            spacing: 12
            TvTextField {
                objectName: "shopPhone"
                Layout.fillWidth: true
                label: L10n.phoneLabel
                keyboardType: "phone"
                text: shop.phone
                onEdited: value => shop.phone = value
                suffix: Component {
                    VerificationMark {
                        mark: shop.phoneMark
                    }
                }
            }
            TvTextField {
                objectName: "shopEmail"
                Layout.fillWidth: true
                label: L10n.emailLabel
                keyboardType: "email"
                text: shop.email
                onEdited: value => shop.email = value
                suffix: Component {
                    VerificationMark {
                        mark: shop.emailMark
                    }
                }
            }
            TvBanner {
                Layout.fillWidth: true
                visible: shop.showNotVerifiedHelp
                tone: TvBannerTone.info
                text: L10n.notVerifiedHelp
            }
        }
    }
    Component {
        id: securityBlock
        ColumnLayout {
            spacing: 0
            SettingsEntry {
                objectName: "shopChangePassword"
                Layout.fillWidth: true
                iconName: "lock"
                title: L10n.changePassword
                onClicked: passwordDialog.open()
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                visible: shop.isOwner
                color: TvThemeX.colors.outlineVariant
            }
            SettingsEntry {
                objectName: "shopDeleteAccount"
                Layout.fillWidth: true
                visible: shop.isOwner
                enabled: !shop.busy
                danger: true
                iconName: "delete_forever"
                title: L10n.deleteAccount
                onClicked: shop.deleteAccount()
            }
        }
    }
    Component {
        id: cloudBlock
        CloudCard {
            flat: root.wide
        }
    }
    Component {
        id: windowsBlock
        ColumnLayout {
            spacing: 0
            SettingSwitchRow {
                objectName: "kioskSwitch"
                Layout.fillWidth: true
                iconName: "lock_person"
                title: L10n.kioskTitle
                subtitle: L10n.kioskHint
                on: shop.kioskOn
                onSwitched: value => shop.setKiosk(value)
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                implicitHeight: 1
                color: TvThemeX.colors.outlineVariant
            }
            SettingSwitchRow {
                objectName: "autostartSwitch"
                Layout.fillWidth: true
                iconName: "power_settings_new"
                title: L10n.autostartTitle
                subtitle: L10n.autostartHint
                on: shop.autostartOn
                onSwitched: value => shop.setAutostart(value)
            }
        }
    }
    Component {
        id: sellingBlock
        ColumnLayout {
            spacing: 12
            CurrencySettingsCard {
                Layout.fillWidth: true
                flat: root.wide
            }
            LoyaltySettingsCard {
                Layout.fillWidth: true
                color: root.wide ? "transparent" : TvThemeX.controls.cardColor
                border.width: root.wide ? 0 : TvThemeX.controls.cardBorderWidth
            }
            TvCard {
                Layout.fillWidth: true
                implicitHeight: negativeRow.implicitHeight
                color: root.wide ? "transparent" : TvThemeX.controls.cardColor
                border.width: root.wide ? 0 : TvThemeX.controls.cardBorderWidth
                SettingSwitchRow {
                    id: negativeRow
                    objectName: "allowNegativeStockSwitch"
                    width: parent.width
                    title: L10n.allowNegativeStock
                    subtitle: L10n.allowNegativeStockHint
                    on: shop.allowNegativeStock
                    onSwitched: shop.toggleAllowNegativeStock()
                }
            }
            TvCard {
                Layout.fillWidth: true
                implicitHeight: marginRow.implicitHeight
                color: root.wide ? "transparent" : TvThemeX.controls.cardColor
                border.width: root.wide ? 0 : TvThemeX.controls.cardBorderWidth
                SettingSwitchRow {
                    id: marginRow
                    objectName: "zMarginSwitch"
                    width: parent.width
                    title: L10n.zMarginSetting
                    subtitle: L10n.zMarginSettingHint
                    on: shop.zMargin
                    onSwitched: shop.toggleZMargin()
                }
            }
        }
    }
    // qmllint enable unqualified

    // The narrow layout.
    // Scrolls the visible layout to its end (the pictures of the lower blocks).
    function scrollToEnd() {
        const f = root.wide ? wideScroll : narrow
        f.contentY = Math.max(0, f.contentHeight - f.height)
    }

    Flickable {
        id: narrow
        visible: !root.wide
        anchors.fill: parent
        contentWidth: width
        contentHeight: narrowColumn.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: narrowColumn
            width: Math.min(640, narrow.width - 32)
            x: (narrow.width - width) / 2
            y: 16
            spacing: 12

            PageHeader {
                Layout.fillWidth: true
                title: L10n.shopSettingsTitle
            }
            TvSectionTitle {
                Layout.fillWidth: true
                text: L10n.settingsShop
            }
            TvCard {
                Layout.fillWidth: true
                implicitHeight: shopLoader.implicitHeight + 32
                Loader {
                    id: shopLoader
                    x: 16
                    y: 16
                    width: parent.width - 32
                    active: !root.wide
                    sourceComponent: shopFields
                }
            }
            TvSectionTitle {
                Layout.fillWidth: true
                text: L10n.settingsContact
            }
            TvCard {
                Layout.fillWidth: true
                implicitHeight: contactLoader.implicitHeight + 32
                Loader {
                    id: contactLoader
                    x: 16
                    y: 16
                    width: parent.width - 32
                    active: !root.wide
                    sourceComponent: contactFields
                }
            }
            TvBanner {
                objectName: "shopSaveError"
                Layout.fillWidth: true
                visible: shop.errorText.length > 0
                tone: TvBannerTone.error
                text: shop.errorText
            }
            TvPrimaryButton {
                objectName: "shopSave"
                Layout.fillWidth: true
                label: L10n.save
                loading: shop.busy
                pressAction: () => shop.save()
            }
            TvCard {
                Layout.fillWidth: true
                implicitHeight: narrowSecurity.implicitHeight
                Loader {
                    id: narrowSecurity
                    width: parent.width
                    active: !root.wide
                    sourceComponent: securityBlock
                }
            }
            TvSectionTitle {
                Layout.fillWidth: true
                text: "TALVORIN Cloud"
            }
            Loader {
                Layout.fillWidth: true
                active: !root.wide
                sourceComponent: cloudBlock
            }
            TvSectionTitle {
                Layout.fillWidth: true
                text: "Windows"
            }
            TvCard {
                Layout.fillWidth: true
                implicitHeight: narrowWindows.implicitHeight
                Loader {
                    id: narrowWindows
                    width: parent.width
                    active: !root.wide
                    sourceComponent: windowsBlock
                }
            }
            TvSectionTitle {
                Layout.fillWidth: true
                text: L10n.groupSelling
            }
            Loader {
                Layout.fillWidth: true
                active: !root.wide
                sourceComponent: sellingBlock
            }
        }
    }

    // The wide layout: a title bar with the save button, then two rows of two columns.
    ColumnLayout {
        visible: root.wide
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 72
            color: TvDesk.surface
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: TvDesk.line
            }
            RowLayout {
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                width: parent.width - 32
                spacing: 12
                PageHeader {
                    Layout.fillWidth: true
                    title: L10n.shopSettingsTitle
                }
                Button {
                    objectName: "shopSaveWide"
                    enabled: !shop.busy
                    implicitHeight: 44
                    leftPadding: 16
                    rightPadding: 20
                    Accessible.name: L10n.save
                    onClicked: shop.save()
                    background: Rectangle {
                        radius: 10
                        color: TvThemeX.colors.primary
                        opacity: parent.enabled ? 1 : 0.6
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        TvSpinner {
                            visible: shop.busy
                            implicitWidth: 18
                            implicitHeight: 18
                            color: TvThemeX.colors.onPrimary
                        }
                        TvIcon {
                            visible: !shop.busy
                            name: "check"
                            size: 20
                            color: TvThemeX.colors.onPrimary
                        }
                        TvText {
                            text: L10n.save
                            textStyle: TvThemeX.text.labelLarge
                            weight: 600
                            color: TvThemeX.colors.onPrimary
                        }
                    }
                }
            }
        }

        Flickable {
            id: wideScroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: wideColumn.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: wideColumn
                width: Math.min(1040, wideScroll.width - 32)
                x: (wideScroll.width - width) / 2
                y: 16
                spacing: 16

                TvBanner {
                    Layout.fillWidth: true
                    visible: shop.errorText.length > 0
                    tone: TvBannerTone.error
                    text: shop.errorText
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        spacing: 16
                        TvDeskPanel {
                            Layout.fillWidth: true
                            title: L10n.settingsShop
                            icon: "storefront"
                            Loader {
                                width: parent.width
                                active: root.wide
                                sourceComponent: shopFields
                            }
                        }
                        TvDeskPanel {
                            Layout.fillWidth: true
                            title: L10n.settingsSecurity
                            icon: "shield"
                            Loader {
                                width: parent.width
                                active: root.wide
                                sourceComponent: securityBlock
                            }
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        spacing: 16
                        TvDeskPanel {
                            Layout.fillWidth: true
                            title: L10n.settingsContact
                            icon: "contact_phone"
                            Loader {
                                width: parent.width
                                active: root.wide
                                sourceComponent: contactFields
                            }
                        }
                        TvDeskPanel {
                            Layout.fillWidth: true
                            title: "TALVORIN Cloud"
                            icon: "cloud"
                            Loader {
                                width: parent.width
                                active: root.wide
                                sourceComponent: cloudBlock
                            }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    TvDeskPanel {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        title: L10n.groupSelling
                        icon: "point_of_sale"
                        Loader {
                            width: parent.width
                            active: root.wide
                            sourceComponent: sellingBlock
                        }
                    }
                    TvDeskPanel {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        title: "Windows"
                        icon: "desktop_windows"
                        Loader {
                            width: parent.width
                            active: root.wide
                            sourceComponent: windowsBlock
                        }
                    }
                }
            }
        }
    }
}
