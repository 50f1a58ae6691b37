import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The search for Bluetooth printers nearby: 15 seconds of scanning, the printers found
// strongest first, and a tap that connects to one. The sheet closes with {id, name} of the
// printer connected; closing it any other way stops the search.
ColumnLayout {
    id: root
    objectName: "bleSearchSheet"

    implicitWidth: 480
    spacing: 0

    BleSearchState {
        id: search
        services: App.services
        onPicked: (id, name) => TvPopups.closePopup(root, { "id": id, "name": name })
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: 12
        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: L10n.printerSearch
            textStyle: TvThemeX.text.titleLarge
            weight: 600
            elide: Text.ElideRight
        }
        TvSpinner {
            visible: search.scanning
            implicitWidth: 22
            implicitHeight: 22
            strokeWidth: 3
        }
        Button {
            objectName: "bleSearchAgain"
            visible: !search.scanning
            flat: true
            Accessible.name: L10n.printerSearchAgain
            onClicked: search.searchAgain()
            contentItem: RowLayout {
                spacing: 6
                TvIcon {
                    name: "refresh"
                    size: 20
                    color: TvThemeX.colors.primary
                }
                TvText {
                    text: L10n.printerSearchAgain
                    textStyle: TvThemeX.text.labelLarge
                    weight: 600
                    color: TvThemeX.colors.primary
                }
            }
        }
    }
    TvText {
        horizontalAlignment: Text.AlignLeft
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 4
        text: L10n.printerSearchHint
        textStyle: TvThemeX.text.bodySmall
        color: TvThemeX.tv.muted
        wrapMode: Text.Wrap
    }
    TvBanner {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 12
        visible: search.errorKey.length > 0
        tone: TvBannerTone.error
        text: L10n.messages.text(search.errorKey)
    }
    TvText {
        Layout.fillWidth: true
        Layout.margins: 24
        visible: search.showNoneFound
        horizontalAlignment: Text.AlignHCenter
        text: L10n.printerNoneFound
        textStyle: TvThemeX.text.bodyMedium
        color: TvThemeX.tv.muted
        wrapMode: Text.Wrap
    }
    Repeater {
        model: search.devices
        ItemDelegate {
            id: device
            required property var modelData
            objectName: "bleDevice"
            Layout.fillWidth: true
            implicitHeight: 64
            leftPadding: 16
            rightPadding: 16
            // qmllint disable unqualified
            enabled: !search.connecting
            onClicked: search.pick(modelData.id)
            // qmllint enable unqualified
            Accessible.name: modelData.name
            contentItem: RowLayout {
                spacing: 14
                TvIcon {
                    name: "print"
                    size: 24
                    color: TvThemeX.colors.primary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    TvText {
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        text: device.modelData.name
                        textStyle: TvThemeX.text.titleSmall
                        weight: 600
                        elide: Text.ElideRight
                    }
                    TvText {
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        text: "\u2066" + device.modelData.id + "\u2069"
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.muted
                        elide: Text.ElideRight
                    }
                }
                TvSpinner {
                    visible: device.modelData.connecting
                    implicitWidth: 22
                    implicitHeight: 22
                    strokeWidth: 3
                }
                TvIcon {
                    visible: !device.modelData.connecting
                    name: "link"
                    size: 22
                    color: TvThemeX.tv.faint
                }
            }
        }
    }
    Item {
        Layout.preferredHeight: 16
    }
}
