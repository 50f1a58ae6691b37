import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// A free line with a typed price, an optional note that becomes its name and an optional photo.
// Closes once the till has taken the line; an unreadable or zero price keeps it open.
TillPopupBody {
    id: root

    required property PosPageState till

    bodyWidth: 440
    spacing: 12

    FreeProductSheetState {
        id: sheet
        objectName: "freeProductSheetState"
        services: App.services
    }

    function done() {
        if (root.till.addFreeProduct(price.text, note.text, sheet.photoName))
            TvPopups.closePopup(root, true)
    }

    readonly property bool tight: TvPopups.tvPopupTight(root)

    TvText {
        visible: !root.tight
        text: L10n.freeAmount
        textStyle: TvThemeX.text.titleLarge
        weight: 700
    }
    GridLayout {
        Layout.fillWidth: true
        columns: root.tight ? 2 : 1
        columnSpacing: 12
        rowSpacing: 12
        TextField {
            id: price
            objectName: "freeProductPrice"
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            placeholderText: L10n.price
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: RegularExpressionValidator {
                regularExpression: /[0-9.,]*/
            }
            LayoutMirroring.enabled: false
            // The suffix stays at the right end in both directions.
            LayoutMirroring.childrenInherit: true
            rightPadding: currency.implicitWidth + 8
            Component.onCompleted: forceActiveFocus()
            onAccepted: root.done()
            TvText {
                id: currency
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: root.till.currency
                color: TvThemeX.tv.muted
            }
        }
        TextField {
            id: note
            objectName: "freeProductNote"
            Layout.fillWidth: true
            Layout.preferredWidth: 3
            placeholderText: L10n.freeProductNote + " — " + L10n.freeProductNoteHint
            maximumLength: 80
            onAccepted: root.done()
        }
    }
    // The note's counter, outside the tight layout.
    TvText {
        objectName: "freeProductNoteCounter"
        visible: !root.tight
        Layout.fillWidth: true
        Layout.topMargin: -8
        horizontalAlignment: Text.AlignRight
        text: note.length + " / " + note.maximumLength
        textStyle: TvThemeX.text.bodySmall
        color: TvThemeX.tv.muted
    }
    // The photo row, only with a photo folder; tight, the add button ends it.
    RowLayout {
        objectName: "freeProductPhotoRow"
        visible: sheet.photoStoreKnown || root.tight
        Layout.fillWidth: true
        spacing: 8
        ProductAvatar {
            objectName: "freeProductThumb"
            visible: sheet.photoStoreKnown && sheet.photoName.length > 0
            size: root.tight ? 40 : 72
            name: note.text.length > 0 ? note.text : L10n.freeItemName
            imagePath: sheet.photoName
        }
        Button {
            objectName: "freeProductCamera"
            visible: sheet.photoStoreKnown
            flat: false
            font.capitalization: Font.MixedCase
            Layout.fillWidth: !root.tight
            text: root.tight ? "" : L10n.takePhoto
            ToolTip.visible: root.tight && hovered
            ToolTip.text: L10n.takePhoto
            Accessible.name: L10n.takePhoto
            icon.source: ""
            leftPadding: 12
            rightPadding: 12
            contentItem: RowLayout {
                spacing: 8
                TvIcon {
                    name: "photo_camera"
                    size: 20
                    color: TvThemeX.colors.primary
                    Layout.alignment: Qt.AlignVCenter
                }
                TvText {
                    visible: !root.tight
                    Layout.fillWidth: true
                    text: L10n.takePhoto
                    color: TvThemeX.colors.primary
                    weight: 600
                    elide: Text.ElideRight
                }
            }
            onClicked: camera.open()
        }
        Button {
            objectName: "freeProductGallery"
            visible: sheet.photoStoreKnown
            font.capitalization: Font.MixedCase
            ToolTip.visible: hovered
            ToolTip.text: L10n.chooseFromGallery
            Accessible.name: L10n.chooseFromGallery
            leftPadding: 12
            rightPadding: 12
            contentItem: TvIcon {
                name: "photo_library"
                size: 20
                color: TvThemeX.colors.primary
            }
            onClicked: sheet.pickFromGallery()
        }
        ToolButton {
            objectName: "freeProductRemovePhoto"
            visible: sheet.photoStoreKnown && sheet.photoName.length > 0
            ToolTip.visible: hovered
            ToolTip.text: L10n.delete_
            Accessible.name: L10n.delete_
            contentItem: TvIcon {
                name: "close"
                size: 20
                color: TvThemeX.tv.danger
            }
            onClicked: sheet.removePhoto()
        }
        Item {
            Layout.fillWidth: root.tight
            visible: root.tight
        }
        Button {
            objectName: "freeProductAddTight"
            visible: root.tight
            highlighted: true
            font.capitalization: Font.MixedCase
            text: L10n.addLine
            icon.source: ""
            onClicked: root.done()
        }
    }
    TvPrimaryButton {
        objectName: "freeProductAdd"
        visible: !root.tight
        Layout.fillWidth: true
        label: L10n.addLine
        pressAction: () => root.done()
    }

    // Made when a photo is to be taken: the camera's types and devices load only then.
    // qmllint disable
    Loader {
        id: camera
        active: false
        function open() {
            camera.active = true
            camera.item.open()
        }
        sourceComponent: PhotoCamera {
            folder: sheet.captureFolder()
            onTaken: path => sheet.useCapturedPicture(path)
            onClosed: Qt.callLater(() => camera.active = false)
        }
    }
    // qmllint enable
}
