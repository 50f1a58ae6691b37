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

// The linked products of an option group: a sheet from the bottom, 85 % of the window's height
// (at most 640 wide, centred), with a search by name and a check box per catalogue product.
// The confirm button closes it with the ticked set; Esc or a tap outside with nothing.
Popup {
    id: sheet
    objectName: "productsPickerSheet"

    // The editor's set of product ids.
    property var ids: []
    signal finished(var ids)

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
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: Math.min(parent ? parent.width : 0, 640)
    height: Math.round((parent ? parent.height : 0) * 0.85)
    x: ((parent ? parent.width : 0) - width) / 2
    y: (parent ? parent.height : 0) - height
    onOpened: search.input.forceActiveFocus()
    onClosed: sheet.finished(priv.chosen)

    QtObject {
        id: priv
        property var chosen: null
    }

    ProductsPickerState {
        id: picker
        services: App.services
        Component.onCompleted: start(sheet.ids)
    }

    function confirm() {
        priv.chosen = picker.chosen()
        sheet.close()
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
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 4
            spacing: 8
            TvText {
                Layout.fillWidth: true
                text: L10n.optionLinkedProducts
                textStyle: TvThemeX.text.titleLarge
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            StockFilledButton {
                objectName: "productsPickerConfirm"
                iconName: "check"
                label: L10n.validate
                onClicked: sheet.confirm()
            }
        }

        TvTextField {
            id: search
            objectName: "productsPickerSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            icon: "search"
            textCapitalization: "none"
            textInputAction: "done"
            onEdited: text => picker.setQuery(text)
            onSubmitted: sheet.confirm()
        }

        ListView {
            id: list
            objectName: "productsPickerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: picker.rows
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                id: rowItem
                required property var row
                required property string productId
                required property bool ticked
                required property int index

                width: ListView.view.width
                implicitHeight: 64
                padding: 0
                Accessible.name: rowItem.row.name
                Accessible.checkable: true
                Accessible.checked: rowItem.ticked
                onClicked: picker.toggle(rowItem.productId)
                Keys.onReturnPressed: picker.toggle(rowItem.productId)
                Keys.onEnterPressed: picker.toggle(rowItem.productId)

                contentItem: Item {
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 16
                        spacing: 8
                        CheckBox {
                            objectName: "productsPickerCheck"
                            checked: rowItem.ticked
                            // The row's model decides the mark; a press toggles the product.
                            checkable: false
                            focusPolicy: Qt.NoFocus
                            onClicked: picker.toggle(rowItem.productId)
                        }
                        TvText {
                            Layout.fillWidth: true
                            text: rowItem.row.name
                            textStyle: TvThemeX.text.bodyLarge
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        ProductAvatar {
                            name: rowItem.row.name
                            imagePath: rowItem.row.imagePath
                            size: 44
                            product: rowItem.row
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 60
                        height: 1
                        color: TvThemeX.tv.line
                        visible: rowItem.index < list.count - 1
                    }
                }
            }
        }
    }
}
