pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The product picker: a sheet from the bottom, 85 % of the window's height (at most 640 wide,
// centred), with the search field and the sellable products. A tap, or a typed or scanned
// code of a product, closes it with that product; a code of no product says so and leaves it
// open. Esc and the close button leave without a product.
Popup {
    id: sheet
    objectName: "productPickerSheet"

    signal finished(var product)

    Material.theme: TvThemeX.dark ? Material.Dark : Material.Light
    Material.primary: TvThemeX.colors.primary
    Material.accent: TvThemeX.colors.primary
    Material.background: TvThemeX.colors.surface
    Material.foreground: TvThemeX.colors.onSurface
    font: TvThemeX.text.bodyMedium.font
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }

    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    width: Math.min(parent ? parent.width : 0, 640)
    height: Math.round((parent ? parent.height : 0) * 0.85)
    x: ((parent ? parent.width : 0) - width) / 2
    y: (parent ? parent.height : 0) - height
    onOpened: field.forceInputFocus()
    onClosed: sheet.finished(priv.product)

    QtObject {
        id: priv
        property var product: null
    }

    ProductPickerState {
        id: picker
        services: App.services
        onChosen: product => {
            priv.product = product
            sheet.close()
        }
        onNotFound: code => TvMessenger.problem(L10n.messages.barcodeNotFound(code))
    }

    enter: Transition {
        NumberAnimation {
            property: "y"
            from: sheet.parent ? sheet.parent.height : 0
            duration: TvMotion.reduced ? 0 : 250
            easing.type: Easing.OutCubic
        }
    }

    background: Item {
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + 16
            radius: 16
            color: TvThemeX.colors.surface
        }
    }

    ColumnLayout {
        anchors.fill: parent
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 8
            Layout.topMargin: 8
            spacing: 8
            TvText {
                Layout.fillWidth: true
                text: L10n.pickProduct
                textStyle: TvThemeX.text.titleLarge
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "pickerClose"
                implicitWidth: 48
                implicitHeight: 48
                ToolTip.visible: hovered
                ToolTip.text: L10n.close
                Accessible.name: L10n.close
                onClicked: sheet.close()
                contentItem: TvIcon {
                    name: "close"
                    size: 24
                    color: TvThemeX.colors.onSurfaceVariant
                }
            }
        }

        ScanSearchField {
            id: field
            objectName: "pickerSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            Layout.bottomMargin: 8
            autofocus: true
            clearOnSubmit: false
            onChanged: text => picker.setQuery(text)
            onCode: code => picker.submitCode(code)
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "pickerList"
                anchors.fill: parent
                clip: true
                model: picker.rows
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: ItemDelegate {
                    id: rowItem
                    required property var row
                    required property int index

                    width: ListView.view.width
                    implicitHeight: 68
                    padding: 0
                    onClicked: picker.choose(rowItem.row.id)
                    Accessible.name: rowItem.row.name

                    contentItem: Item {
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 16
                            spacing: 12
                            ProductAvatar {
                                name: rowItem.row.name
                                imagePath: rowItem.row.imagePath
                                size: 44
                                product: rowItem.row
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                TvText {
                                    Layout.fillWidth: true
                                    text: rowItem.row.name
                                    textStyle: TvThemeX.text.bodyLarge
                                    horizontalAlignment: Text.AlignLeft
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                TvText {
                                    Layout.fillWidth: true
                                    visible: !!rowItem.row.barcode
                                    text: rowItem.row.barcode || ""
                                    textStyle: TvThemeX.text.bodySmall
                                    color: TvThemeX.tv.muted
                                    // Codes read left to right in every language, at the start of the row.
                                    horizontalAlignment: Text.AlignLeft
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                }
                            }
                            StockQtyBadge {
                                row: rowItem.row
                            }
                        }
                        // The divider, indented past the avatar.
                        Rectangle {
                            anchors.bottom: parent.bottom
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.leftMargin: 72
                            height: 1
                            color: TvThemeX.tv.line
                            visible: rowItem.index < list.count - 1
                        }
                    }
                }
            }

            TvText {
                anchors.centerIn: parent
                visible: picker.emptyKey.length > 0
                text: L10n.messages.text(picker.emptyKey)
                textStyle: TvThemeX.text.bodyLarge
                color: TvThemeX.tv.muted
            }
        }
    }
}
