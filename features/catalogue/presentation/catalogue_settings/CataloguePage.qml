import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Catalogue
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// "/catalogue": the online catalogue made, shared and set. The page's state holds the fields,
// the checks and the busy flag; this file lays them out.
Item {
    id: root
    objectName: "cataloguePage"

    property string page
    property string path
    property var arguments: ({})

    readonly property real columnWidth: Math.min(640, width - 32)

    CataloguePageState {
        id: pageState
        services: App.services
        language: L10n.localeCode
        onNotice: notice => notices.show(notice)
        onPermissionWanted: permission => {
            check.requirePermission(root, permission).then(allowed => pageState.answerPermission(allowed))
        }
        onFieldsChanged: {
            root.follow(slugField, pageState.slugText)
            root.follow(introField, pageState.introText)
            root.follow(phoneField, pageState.phoneText)
        }
    }

    PermissionCheck {
        id: check
    }

    TvNotices {
        id: notices
    }

    // A field shows the state's text; while typed in, the caret keeps its distance from the end,
    // otherwise the text shows from its start.
    function follow(field, value) {
        if (field.text === value)
            return
        const input = field.input
        const fromEnd = input.text.length - input.cursorPosition
        field.text = value
        input.cursorPosition = input.activeFocus ? Math.max(0, Math.min(value.length, value.length - fromEnd)) : 0
    }

    function toneColor(tone) {
        if (tone === "danger")
            return TvThemeX.tv.danger
        if (tone === "success")
            return TvThemeX.tv.success
        return TvThemeX.tv.muted
    }

    Component.onCompleted: {
        follow(slugField, pageState.slugText)
        follow(introField, pageState.introText)
        follow(phoneField, pageState.phoneText)
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Layout.leftMargin: 8
            Layout.rightMargin: 16
            ToolButton {
                objectName: "catalogueBack"
                icon.source: ""
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
                    color: TvThemeX.colors.onSurface
                }
                Accessible.name: L10n.back
                onClicked: App.router.pop()
            }
            TvText {
                Layout.fillWidth: true
                text: L10n.catalogueTitle
                textStyle: TvThemeX.text.titleLarge
                elide: Text.ElideRight
            }
        }

        // Not linked, loading, offline: one centred block that scrolls on small screens.
        Flickable {
            objectName: "catalogueCentred"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: pageState.view === "needsCloud" || pageState.view === "loading" || pageState.view === "offline"
            contentWidth: width
            contentHeight: Math.max(height, centred.implicitHeight + 32)
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: centred
                width: root.columnWidth
                x: (parent.width - width) / 2
                y: Math.max(16, (parent.height - implicitHeight) / 2)
                spacing: 8

                TvSpinner {
                    objectName: "catalogueLoading"
                    Layout.alignment: Qt.AlignHCenter
                    visible: pageState.view === "loading"
                    implicitWidth: 36
                    implicitHeight: 36
                }
                TvEmptyState {
                    Layout.fillWidth: true
                    visible: pageState.view === "needsCloud"
                    icon: "cloud_off"
                    title: L10n.catalogueNeedsCloudTitle
                    body: L10n.catalogueNeedsCloudBody
                }
                Button {
                    objectName: "catalogueOpenSettings"
                    Layout.alignment: Qt.AlignHCenter
                    visible: pageState.view === "needsCloud"
                    highlighted: true
                    font.capitalization: Font.MixedCase
                    icon.source: ""
                    Accessible.name: L10n.permSettings
                    contentItem: RowLayout {
                        spacing: 8
                        TvIcon {
                            name: "settings"
                            size: 18
                            color: TvThemeX.colors.onPrimary
                        }
                        TvText {
                            text: L10n.permSettings
                            color: TvThemeX.colors.onPrimary
                            textStyle: TvThemeX.text.labelLarge
                            weight: 600
                        }
                    }
                    onClicked: App.router.push(pageState.settingsLocation)
                }
                TvEmptyState {
                    Layout.fillWidth: true
                    visible: pageState.view === "offline"
                    icon: "wifi_off"
                    title: L10n.catalogueTitle
                    body: L10n.catalogueOffline
                }
                Button {
                    objectName: "catalogueRetry"
                    Layout.alignment: Qt.AlignHCenter
                    visible: pageState.view === "offline"
                    flat: true
                    font.capitalization: Font.MixedCase
                    text: L10n.retry
                    background: Rectangle {
                        implicitWidth: 120
                        implicitHeight: 40
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: TvThemeX.controls.outlinedButtonBorder
                    }
                    onClicked: pageState.refresh()
                }
            }
        }

        Flickable {
            id: scroller
            objectName: "catalogueBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: pageState.view === "manage" || pageState.view === "create"
            contentWidth: width
            contentHeight: body.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: body
                width: root.columnWidth
                x: (parent.width - width) / 2
                y: 8
                spacing: 16

                TvEmptyState {
                    Layout.fillWidth: true
                    visible: pageState.view === "create"
                    compact: true
                    icon: "storefront"
                    title: L10n.catalogueStartTitle
                    body: L10n.catalogueStartBody
                }

                CatalogueLinkCard {
                    Layout.fillWidth: true
                    visible: pageState.view === "manage"
                    catalogue: pageState
                }

                TvCard {
                    Layout.fillWidth: true
                    visible: pageState.view === "manage"
                    implicitHeight: tiles.implicitHeight
                    ColumnLayout {
                        id: tiles
                        anchors.left: parent.left
                        anchors.right: parent.right
                        spacing: 0
                        SettingsTile {
                            objectName: "catalogueOrdersTile"
                            Layout.fillWidth: true
                            iconName: "receipt_long"
                            title: L10n.onlineOrdersTitle
                            subtitle: L10n.onlineOrdersSubtitle
                            badge: pageState.newOrderCount
                            divided: true
                            onTapped: App.router.push(pageState.ordersLocation)
                        }
                        SettingsTile {
                            objectName: "catalogueProductsTile"
                            Layout.fillWidth: true
                            iconName: "inventory_2"
                            title: L10n.catalogueProducts
                            subtitle: L10n.messages.catalogueProductsCount(pageState.shownProducts, pageState.totalProducts)
                            onTapped: App.router.push(pageState.productsLocation)
                        }
                    }
                }

                TvCard {
                    Layout.fillWidth: true
                    visible: pageState.view === "manage"
                    implicitHeight: switches.implicitHeight + 8
                    ColumnLayout {
                        id: switches
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.topMargin: 4
                        spacing: 0
                        SettingSwitchRow {
                            objectName: "catalogueOpenSwitch"
                            Layout.fillWidth: true
                            title: L10n.catalogueOpenSwitch
                            subtitle: L10n.catalogueOpenSwitchHint
                            on: pageState.enabled
                            onSwitched: on => pageState.enabled = on
                        }
                        SettingSwitchRow {
                            objectName: "catalogueOrdersSwitch"
                            Layout.fillWidth: true
                            title: L10n.catalogueOrdersSwitch
                            subtitle: L10n.catalogueOrdersSwitchHint
                            on: pageState.orders
                            onSwitched: on => pageState.orders = on
                        }
                        SettingSwitchRow {
                            objectName: "catalogueDeliverySwitch"
                            Layout.fillWidth: true
                            enabled: pageState.orders
                            opacity: enabled ? 1 : 0.5
                            title: L10n.catalogueDelivery
                            subtitle: L10n.catalogueDeliveryHint
                            on: pageState.deliveryShown
                            onSwitched: on => pageState.setDelivery(on)
                        }
                    }
                }

                TvTextField {
                    id: introField
                    objectName: "catalogueIntroField"
                    Layout.fillWidth: true
                    visible: pageState.view === "manage"
                    label: L10n.catalogueIntro
                    hint: L10n.catalogueIntroHint
                    maximumLength: 300
                    textCapitalization: "sentences"
                    onEdited: text => pageState.introText = text
                }

                TvTextField {
                    id: phoneField
                    objectName: "cataloguePhoneField"
                    Layout.fillWidth: true
                    visible: pageState.view === "manage"
                    label: L10n.cataloguePhone
                    keyboardType: "phone"
                    textDirection: "ltr"
                    maximumLength: 20
                    onEdited: text => pageState.phoneText = text
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    TvTextField {
                        id: slugField
                        objectName: "catalogueNameField"
                        Layout.fillWidth: true
                        label: L10n.catalogueName
                        keyboardType: "url"
                        textInputAction: "done"
                        textCapitalization: "none"
                        textDirection: "ltr"
                        maximumLength: 40
                        onEdited: text => pageState.slugText = text
                    }
                    TvText {
                        objectName: "catalogueAddress"
                        Layout.fillWidth: true
                        LayoutMirroring.enabled: false
                        horizontalAlignment: Text.AlignLeft
                        textFormat: Text.PlainText
                        text: pageState.addressPreview
                        color: TvThemeX.colors.primary
                        textStyle: TvThemeX.text.bodyMedium
                        wrapMode: Text.WrapAnywhere
                    }
                    TvText {
                        objectName: "catalogueNameStatus"
                        Layout.fillWidth: true
                        text: L10n.messages.text(pageState.nameStatusKey)
                        color: root.toneColor(pageState.nameStatusTone)
                        textStyle: TvThemeX.text.bodySmall
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        TvBottomBar {
            Layout.fillWidth: true
            visible: pageState.showsBottomBar
            Item {
                implicitHeight: saveButton.implicitHeight
                TvPrimaryButton {
                id: saveButton
                objectName: "catalogueSave"
                width: Math.min(parent.width, 640)
                anchors.horizontalCenter: parent.horizontalCenter
                label: pageState.view === "manage" ? L10n.save : L10n.catalogueCreate
                trailingIcon: pageState.view === "manage" ? "check" : "storefront"
                loading: pageState.busy
                pressAction: pageState.canSave ? function () {
                    root.forceActiveFocus()
                    pageState.save()
                } : null
            }
            }
        }
    }
}
