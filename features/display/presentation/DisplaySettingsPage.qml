pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Display
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// "/settings/display": the customer screens paired with this account, and what they show between
// sales. Pairing and removing a screen ask for the settings permission first. Screen and till
// names come from the service: plain text.
Item {
    id: root
    objectName: "displaySettingsPage"

    property string page
    property string path
    property var arguments: ({})

    DisplaySettingsPageState {
        id: vm
        services: App.services
        onPermissionWanted: permission => check.requirePermission(root, permission).then(allowed => vm.answerPermission(allowed))
    }
    readonly property var settings: vm.page

    PermissionCheck {
        id: check
    }

    Connections {
        target: root.settings
        function onNotice(key, tone) {
            const text = L10n.messages.text(key)
            if (tone === "done")
                TvMessenger.done(text)
            else
                TvMessenger.problem(text)
        }
        function onPairDialogWanted() {
            pairDialog.start()
        }
        function onRemoveDialogWanted(id, name) {
            removeDialog.screenId = id
            removeDialog.screenName = name
            removeDialog.open()
        }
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
                icon.source: ""
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
                    color: TvThemeX.colors.onSurface
                }
                onClicked: App.router.pop()
            }
            TvText {
                Layout.fillWidth: true
                text: L10n.displaySettingsTitle
                textStyle: TvThemeX.text.titleLarge
                elide: Text.ElideRight
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TvSpinner {
                anchors.centerIn: parent
                visible: !root.settings || root.settings.loading
                width: 40
                height: 40
            }

            TvEmptyState {
                objectName: "displayNeedsCloud"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 480)
                visible: root.settings !== null && !root.settings.loading && !root.settings.linked
                icon: "cloud_off"
                title: L10n.displaySettingsTitle
                body: L10n.displayNeedsCloud
            }

            Flickable {
                anchors.fill: parent
                visible: root.settings !== null && !root.settings.loading && root.settings.linked
                contentWidth: width
                contentHeight: body.implicitHeight + 32
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                ColumnLayout {
                    id: body
                    x: (parent.width - width) / 2
                    y: 16
                    width: Math.min(parent.width - 32, 720)
                    spacing: 12

                    TvSectionTitle {
                        Layout.fillWidth: true
                        text: L10n.displayScreens
                    }
                    TvCard {
                        Layout.fillWidth: true
                        implicitHeight: screenList.implicitHeight + 24
                        ColumnLayout {
                            id: screenList
                            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                            spacing: 8
                            TvText {
                                Layout.fillWidth: true
                                visible: root.settings !== null && root.settings.screens.length === 0
                                text: L10n.displayNoScreens
                                color: TvThemeX.tv.muted
                                wrapMode: Text.Wrap
                            }
                            Repeater {
                                model: root.settings ? root.settings.screens : []
                                delegate: RowLayout {
                                    id: screenRow
                                    required property var modelData
                                    objectName: "displayScreen_" + screenRow.modelData.id
                                    Layout.fillWidth: true
                                    spacing: 12
                                    TvIcon {
                                        name: "tv"
                                        color: TvThemeX.colors.primary
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        Layout.preferredWidth: 100
                                        spacing: 2
                                        TvText {
                                            Layout.fillWidth: true
                                            text: screenRow.modelData.name
                                            textFormat: Text.PlainText
                                            // At the start of the row whatever the name's script.
                                            horizontalAlignment: L10n.rightToLeft ? Text.AlignRight : Text.AlignLeft
                                            textStyle: TvThemeX.text.titleSmall
                                            elide: Text.ElideRight
                                        }
                                        TvText {
                                            Layout.fillWidth: true
                                            text: screenRow.modelData.mine ? L10n.displayThisTill
                                                                           : L10n.messages.displayOtherTill(screenRow.modelData.till)
                                            textFormat: Text.PlainText
                                            horizontalAlignment: L10n.rightToLeft ? Text.AlignRight : Text.AlignLeft
                                            textStyle: TvThemeX.text.bodySmall
                                            color: TvThemeX.tv.muted
                                            elide: Text.ElideRight
                                        }
                                    }
                                    ToolButton {
                                        objectName: "displayRemove_" + screenRow.modelData.id
                                        icon.source: ""
                                        contentItem: TvIcon {
                                            name: "link_off"
                                            color: TvThemeX.colors.error
                                        }
                                        ToolTip.visible: hovered
                                        ToolTip.text: L10n.remove
                                        Accessible.name: L10n.remove
                                        onClicked: root.settings.askRemove(screenRow.modelData.id)
                                    }
                                }
                            }
                            TvPrimaryButton {
                                objectName: "displayPairButton"
                                Layout.fillWidth: true
                                label: L10n.displayPair
                                trailingIcon: "link"
                                pressAction: () => root.settings.askPair()
                            }
                        }
                    }

                    TvSectionTitle {
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        text: L10n.displayIdle
                    }
                    TvCard {
                        Layout.fillWidth: true
                        implicitHeight: idleColumn.implicitHeight + 24
                        ColumnLayout {
                            id: idleColumn
                            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                            spacing: 12
                            TvSegmentedChoice {
                                objectName: "displayModeChoice"
                                Layout.fillWidth: true
                                namePrefix: "displayMode_"
                                current: root.settings ? root.settings.mode : "logo"
                                options: [{ value: "logo", label: L10n.displayModeLogo },
                                          { value: "photos", label: L10n.displayModePhotos },
                                          { value: "video", label: L10n.displayModeVideo }]
                                onChosen: value => root.settings.setMode(value)
                            }
                            TvTextField {
                                id: messageField
                                objectName: "displayMessageField"
                                Layout.fillWidth: true
                                label: L10n.displayMessage
                                hint: L10n.displayWelcome
                                maximumLength: 120
                                text: root.settings ? root.settings.message : ""
                                onTextChanged: if (root.settings && text !== root.settings.message) root.settings.message = text
                            }
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignRight
                                text: messageField.text.length + " / 120"
                                textStyle: TvThemeX.text.bodySmall
                                color: TvThemeX.tv.muted
                            }

                            // Photos: the previews, each removable, then the add button.
                            Flow {
                                objectName: "displayPhotos"
                                Layout.fillWidth: true
                                visible: root.settings !== null && root.settings.mode === "photos"
                                spacing: 8
                                Repeater {
                                    model: root.settings ? root.settings.images : []
                                    delegate: Rectangle {
                                        id: thumb
                                        required property string modelData
                                        width: 96
                                        height: 72
                                        radius: 8
                                        clip: true
                                        color: TvThemeX.colors.primaryContainer
                                        DisplayPicture {
                                            anchors.fill: parent
                                            crop: true
                                            bytes: root.settings && root.settings.thumbnailsRevision >= 0
                                                   ? root.settings.thumbnail(thumb.modelData) : ""
                                        }
                                        RoundButton {
                                            anchors { top: parent.top; right: parent.right; margins: -4 }
                                            width: 30
                                            height: 30
                                            icon.source: ""
                                            contentItem: TvIcon {
                                                name: "close"
                                                size: 16
                                                color: TvThemeX.colors.onSurface
                                            }
                                            Accessible.name: L10n.remove
                                            onClicked: root.settings.removeImage(thumb.modelData)
                                        }
                                    }
                                }
                            }
                            Button {
                                objectName: "displayAddPhotos"
                                visible: root.settings !== null && root.settings.mode === "photos"
                                enabled: root.settings !== null && root.settings.canAddPhotos
                                font.capitalization: Font.MixedCase
                                text: L10n.displayAddPhotos
                                onClicked: root.settings.startAddPhotos()
                            }

                            // Video: the chosen one, then the choose button.
                            RowLayout {
                                Layout.fillWidth: true
                                visible: root.settings !== null && root.settings.mode === "video" && root.settings.video !== ""
                                spacing: 8
                                TvIcon {
                                    name: "movie"
                                    color: TvThemeX.colors.primary
                                }
                                TvText {
                                    Layout.fillWidth: true
                                    text: root.settings ? root.settings.video : ""
                                    textFormat: Text.PlainText
                                    horizontalAlignment: L10n.rightToLeft ? Text.AlignRight : Text.AlignLeft
                                    elide: Text.ElideMiddle
                                }
                            }
                            Button {
                                objectName: "displayPickVideo"
                                visible: root.settings !== null && root.settings.mode === "video"
                                enabled: root.settings !== null && !root.settings.busy
                                font.capitalization: Font.MixedCase
                                text: L10n.displayPickVideo
                                onClicked: root.settings.startPickVideo()
                            }

                            TvPrimaryButton {
                                objectName: "displaySave"
                                Layout.fillWidth: true
                                label: L10n.save
                                loading: root.settings !== null && root.settings.busy
                                enabled: root.settings !== null && !root.settings.busy
                                pressAction: () => root.settings.startSave()
                            }
                        }
                    }
                }
            }
        }
    }

    DisplayPairDialog {
        id: pairDialog
        parent: Overlay.overlay
        onAccepted: root.settings.confirmPair(pairDialog.code, pairDialog.name)
        onRejected: root.settings.cancelDialog()
    }

    DisplayRemoveDialog {
        id: removeDialog
        parent: Overlay.overlay
        onAccepted: root.settings.confirmRemove(removeDialog.screenId)
        onRejected: root.settings.cancelDialog()
    }
}
