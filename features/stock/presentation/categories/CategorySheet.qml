import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The sheet of one category: its picture (camera, gallery, removal), its name and Save; an
// existing category can also be deleted after a confirmation. Closes after a save or a
// deletion; dismissed (Esc, a tap outside) it writes nothing.
StockSheet {
    id: root
    objectName: "categorySheet"

    // The category edited; "" for a new one.
    property string categoryId
    // Tells the page when the sheet has gone, so that it can let go of it.
    signal gone

    title: sheet.isNew ? L10n.newCategory : L10n.editCategory
    closePolicy: sheet.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)

    CategorySheetState {
        id: sheet
        services: App.services
        language: L10n.localeCode
        onProblem: message => TvMessenger.problem(message)
        onFinished: root.close()
    }

    function start() {
        sheet.start(root.categoryId)
        nameField.text = sheet.name
        root.open()
    }
    onOpened: {
        if (sheet.isNew)
            nameField.input.forceActiveFocus()
    }
    onClosed: {
        sheet.dismiss()
        root.gone()
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.bottomMargin: 16 + TvKeyboard.height
        spacing: 12

        // The picture.
        Rectangle {
            objectName: "categoryPicture"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 112
            implicitHeight: 112
            radius: 12
            color: TvThemeX.colors.primaryContainer
            clip: true
            Image {
                id: picture
                anchors.fill: parent
                visible: String(sheet.pictureUrl).length > 0 && status === Image.Ready
                source: sheet.pictureUrl
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: 224
                sourceSize.height: 224
                asynchronous: true
                cache: false
            }
            TvIcon {
                anchors.centerIn: parent
                visible: !picture.visible
                name: "add_a_photo"
                size: 36
                color: TvThemeX.colors.primary
            }
        }
        // The picture's buttons in a centred row, or one under the other when the row does not fit.
        GridLayout {
            id: buttons
            readonly property real natural: takeButton.implicitWidth + galleryButton.implicitWidth + (removeButton.visible ? removeButton.implicitWidth + columnSpacing : 0) + columnSpacing
            Layout.alignment: Qt.AlignHCenter
            columns: natural <= parent.width ? 3 : 1
            columnSpacing: 4
            rowSpacing: 0
            TextActionButton {
                id: takeButton
                objectName: "categoryTakePhoto"
                Layout.alignment: Qt.AlignHCenter
                iconName: "photo_camera"
                label: L10n.takePhoto
                onClicked: camera.open()
            }
            TextActionButton {
                id: galleryButton
                objectName: "categoryGallery"
                Layout.alignment: Qt.AlignHCenter
                iconName: "photo_library"
                label: L10n.chooseFromGallery
                onClicked: sheet.pickFromGallery()
            }
            TextActionButton {
                id: removeButton
                objectName: "categoryRemovePhoto"
                Layout.alignment: Qt.AlignHCenter
                visible: sheet.hasPicture
                iconName: "close"
                danger: true
                label: L10n.removePhoto
                onClicked: sheet.removePicture()
            }
        }
        TvTextField {
            id: nameField
            objectName: "categoryNameField"
            Layout.fillWidth: true
            label: L10n.categoryName
            textCapitalization: "sentences"
            // categories.name_fr
            maximumLength: 80
            textInputAction: "done"
            onTextChanged: sheet.name = text
            onSubmitted: sheet.save()
        }
        TvPrimaryButton {
            objectName: "categorySave"
            Layout.fillWidth: true
            label: L10n.save
            loading: sheet.busy
            pressAction: () => sheet.save()
        }
        TextActionButton {
            objectName: "categoryDelete"
            Layout.alignment: Qt.AlignHCenter
            visible: !sheet.isNew
            enabled: !sheet.busy
            iconName: "delete"
            danger: true
            label: L10n.delete_
            onClicked: confirm.open()
        }
    }

    // The confirmation of a deletion: Cancel and any other way out count as no.
    TvFieldDialog {
        id: confirm
        objectName: "deleteCategoryDialog"
        parent: Overlay.overlay
        title: L10n.deleteCategoryTitle
        maxWidth: 440
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        contentComponent: Component {
            TvText {
                text: L10n.deleteCategoryBody
                textStyle: TvThemeX.text.bodyMedium
                color: TvThemeX.colors.onSurfaceVariant
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
        }
        onOpened: confirmCancel.forceActiveFocus()
        TextActionButton {
            id: confirmCancel
            objectName: "deleteCategoryCancel"
            label: L10n.cancel
            onClicked: confirm.close()
        }
        StockFilledButton {
            objectName: "deleteCategoryConfirm"
            danger: true
            label: L10n.delete_
            onClicked: {
                confirm.close()
                sheet.remove()
            }
        }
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
