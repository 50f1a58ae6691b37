pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.Catalogue
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The catalogue's link: open or closed, the address, its QR code, and the ways to hand it on.
TvCard {
    id: root

    required property CataloguePageState catalogue

    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 8
                RowLayout {
                    spacing: 8
                    Rectangle {
                        implicitWidth: 9
                        implicitHeight: 9
                        radius: 4.5
                        color: root.catalogue.linkOn ? TvThemeX.tv.success : TvThemeX.tv.muted
                    }
                    TvText {
                        objectName: "catalogueLinkStatus"
                        text: root.catalogue.linkOn ? L10n.catalogueOn : L10n.catalogueOff
                        color: root.catalogue.linkOn ? TvThemeX.tv.success : TvThemeX.tv.muted
                        textStyle: TvThemeX.text.labelLarge
                        weight: 600
                    }
                }
                TvText {
                    objectName: "catalogueLink"
                    Layout.fillWidth: true
                    // At the start side whatever the language; the address itself reads left to right.
                    horizontalAlignment: Text.AlignLeft
                    textFormat: Text.PlainText
                    text: root.catalogue.linkText
                    color: TvThemeX.colors.primary
                    textStyle: TvThemeX.text.titleMedium
                    weight: 600
                    wrapMode: Text.WrapAnywhere
                }
            }
            CatalogueQrCode {
                objectName: "catalogueQr"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 84
                Layout.preferredHeight: 84
                text: root.catalogue.linkUrl
            }
        }

        Button {
            objectName: "catalogueShare"
            Layout.fillWidth: true
            highlighted: true
            font.capitalization: Font.MixedCase
            icon.source: ""
            Accessible.name: L10n.catalogueShare
            contentItem: RowLayout {
                spacing: 8
                Item {
                    Layout.fillWidth: true
                }
                TvIcon {
                    name: "send"
                    size: 18
                    color: TvThemeX.colors.onPrimary
                }
                TvText {
                    text: L10n.catalogueShare
                    color: TvThemeX.colors.onPrimary
                    textStyle: TvThemeX.text.labelLarge
                    weight: 600
                }
                Item {
                    Layout.fillWidth: true
                }
            }
            onClicked: root.catalogue.share()
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: [{
                        "name": "catalogueCopy",
                        "icon": "content_copy",
                        "label": L10n.copy
                    }, {
                        "name": "catalogueView",
                        "icon": "open_in_new",
                        "label": L10n.catalogueView
                    }]
                delegate: Button {
                    id: action
                    required property var modelData
                    required property int index
                    objectName: modelData.name
                    Accessible.name: modelData.label
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    flat: true
                    font.capitalization: Font.MixedCase
                    background: Rectangle {
                        implicitHeight: 40
                        radius: 8
                        color: action.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.08) : "transparent"
                        border.width: 1
                        border.color: TvThemeX.controls.outlinedButtonBorder
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        Item {
                            Layout.fillWidth: true
                        }
                        TvIcon {
                            name: action.modelData.icon
                            size: 18
                            color: TvThemeX.colors.primary
                        }
                        TvText {
                            Layout.maximumWidth: action.width - 60
                            text: action.modelData.label
                            color: TvThemeX.colors.primary
                            textStyle: TvThemeX.text.labelLarge
                            weight: 600
                            elide: Text.ElideRight
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                    }
                    onClicked: action.index === 0 ? root.catalogue.copyLink() : root.catalogue.viewLink()
                }
            }
        }
    }
}
