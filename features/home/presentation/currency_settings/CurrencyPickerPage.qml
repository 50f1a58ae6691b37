import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The currencies over the whole window, searched by code or name; a tap picks one, Esc or the
// back arrow leaves without a choice.
Popup {
    id: root
    objectName: "currencyPicker"

    property CurrencySettingsState cardState: null
    property string search
    signal picked(string code)

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    font: TvThemeX.text.bodyMedium.font
    onOpened: {
        root.search = ""
        searchField.text = ""
        searchField.input.forceActiveFocus()
    }
    background: Rectangle {
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        // In the overlay, outside the root view: the direction is set here.
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 4
            ToolButton {
                objectName: "currencyPickerBack"
                implicitWidth: 48
                implicitHeight: 48
                Accessible.name: L10n.back
                onClicked: root.close()
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
                    size: 24
                    color: TvThemeX.colors.onSurface
                }
            }
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: L10n.currencyChoose
                textStyle: TvThemeX.text.headlineSmall
                weight: 700
                elide: Text.ElideRight
            }
        }
        TvTextField {
            id: searchField
            objectName: "currencySearch"
            Layout.fillWidth: true
            Layout.maximumWidth: 640
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            hint: L10n.currencySearch
            icon: "search"
            onEdited: value => root.search = value
        }
        ListView {
            id: list
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: 640
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            clip: true
            spacing: 8
            // Again when the code shown changes: the selected mark follows it.
            model: root.cardState ? root.cardState.currencyCode.length >= 0 && root.cardState.currencies(root.search) : []
            delegate: TvCard {
                id: card
                required property var modelData
                width: ListView.view.width - 32
                x: 16
                implicitHeight: 68
                TvPressable {
                    anchors.fill: parent
                    tapAction: () => {
                        root.close()
                        root.picked(card.modelData.code)
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 14
                        Text {
                            text: card.modelData.flag
                            font.pixelSize: 30
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            TvText {
                                horizontalAlignment: Text.AlignLeft
                                Layout.fillWidth: true
                                text: card.modelData.code
                                textStyle: TvThemeX.text.titleSmall
                                weight: 700
                            }
                            TvText {
                                horizontalAlignment: Text.AlignLeft
                                Layout.fillWidth: true
                                text: card.modelData.name
                                textStyle: TvThemeX.text.bodySmall
                                color: TvThemeX.tv.muted
                                elide: Text.ElideRight
                            }
                        }
                        TvIcon {
                            name: card.modelData.selected ? "radio_button_checked" : "radio_button_unchecked"
                            size: 24
                            color: card.modelData.selected ? TvThemeX.colors.primary : TvThemeX.tv.muted
                        }
                    }
                }
            }
        }
    }
}
