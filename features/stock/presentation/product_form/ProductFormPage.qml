import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The product form ("/product/new", "/product/:id/edit"): details, advanced settings and the
// pack on three tabs, kept built so that a save checks every field, and the save button.
Item {
    id: root
    objectName: "productFormPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property bool compact: TvBreakpoint.of(width) === TvBreakpoint.compact

    ProductFormPageState {
        id: form
        services: App.services
        productId: root.arguments.productId || ""
        initialBarcode: root.arguments.initialBarcode === undefined ? null : root.arguments.initialBarcode
        language: L10n.localeCode
        Component.onCompleted: start()
        onInvalid: root.validateAll()
        onProblem: message => TvMessenger.problem(message)
        onSaved: {
            TvMessenger.done(L10n.productSaved)
            if (App.router.canPop())
                App.router.pop()
            else
                App.router.go("/stock")
        }
        onArchived: App.router.go("/stock")
        onPackPickerReady: root.openPackPicker()
    }

    // Every field of the three tabs shows its message.
    function validateAll() {
        const walk = item => {
            if (item.validator !== undefined && typeof item.validate === "function")
                item.validate()
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i])
        }
        walk(tabs)
    }

    function save() {
        // The field being typed in checks itself as it loses the focus.
        root.forceActiveFocus()
        form.save()
    }

    // The camera scanner hands the code it read to `use`; leaving it without one changes nothing.
    function scan(use) {
        scanner.scanBarcode(root).then(code => {
            if (code)
                use(code)
        })
    }

    // The one label of the product as typed.
    function printLabel() {
        labelSheets.showLabelsSheet(root, [form.labelForPrint()])
    }

    function openArchive() {
        archiveDialog.open()
    }
    function openNewCategory() {
        newCategory.open()
    }
    function openColorDialog() {
        colorDialog.openOn(form.color)
    }
    function openExpiryPicker() {
        // qmllint disable type
        expiry.openOn(form.expiryStart, form.expiryFirst, form.expiryLast)
        // qmllint enable type
    }
    function openPhotoOptions() {
        if (!form.photoStoreKnown)
            return
        TvPopups.showTvPopup(root, photoOptionsComponent).then(choice => {
            if (choice === "remove")
                form.removePhoto()
            else if (choice === "gallery")
                form.pickFromGallery()
            else if (choice === "camera")
                camera.open()
        })
    }
    function openPackPicker() {
        TvPopups.showTvPopup(root, pickerComponent).then(id => {
            if (typeof id === "string")
                form.choosePackComponent(id)
        })
    }

    Shortcut {
        sequences: ["Ctrl+S", "Ctrl+Return", "Ctrl+Enter"]
        enabled: form.loaded
        onActivated: root.save()
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The title bar: back, the title, and for an edit the menu with the archive entry.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
            spacing: 4
            ToolButton {
                objectName: "pageBack"
                visible: App.router.canPop()
                implicitWidth: 48
                implicitHeight: 48
                ToolTip.visible: hovered
                ToolTip.text: L10n.back
                Accessible.name: L10n.back
                onClicked: App.router.pop()
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
                    size: 24
                    color: TvThemeX.colors.onSurface
                }
            }
            TvText {
                objectName: "productFormTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                horizontalAlignment: Text.AlignLeft
                text: form.isEdit ? L10n.productEdit : L10n.productNew
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                elide: Text.ElideRight
            }
            ToolButton {
                id: menuButton
                objectName: "productFormMenu"
                visible: form.isEdit
                implicitWidth: 48
                implicitHeight: 48
                Accessible.name: L10n.archiveProduct
                onClicked: menu.open()
                contentItem: TvIcon {
                    name: "more_vert"
                    size: 24
                    color: TvThemeX.colors.onSurface
                }
                Menu {
                    id: menu
                    x: L10n.rightToLeft ? 0 : menuButton.width - width
                    y: menuButton.height
                    MenuItem {
                        objectName: "archiveProductEntry"
                        text: L10n.archiveProduct
                        onTriggered: root.openArchive()
                        contentItem: TvText {
                            text: L10n.archiveProduct
                            textStyle: TvThemeX.text.bodyLarge
                            color: TvThemeX.tv.danger
                            horizontalAlignment: Text.AlignLeft
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }
        }

        TabBar {
            id: tabBar
            objectName: "productFormTabs"
            Layout.fillWidth: true
            currentIndex: form.currentTab
            onCurrentIndexChanged: form.currentTab = currentIndex
            background: Rectangle {
                color: "transparent"
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: TvThemeX.tv.line
                }
            }
            Repeater {
                model: [
                    { "text": L10n.productTabDetails, "dot": false },
                    { "text": L10n.productTabAdvanced, "dot": form.advancedDot },
                    { "text": L10n.productTabPack, "dot": form.packDot }
                ]
                TabButton {
                    id: tab
                    required property var modelData
                    required property int index
                    objectName: "productTab" + index
                    implicitHeight: 48
                    Accessible.name: modelData.text
                    // qmllint disable deferred-property-id
                    contentItem: Item {
                        implicitWidth: label.implicitWidth + (dot.visible ? 14 : 0)
                        implicitHeight: label.implicitHeight
                        TvText {
                            id: label
                            anchors.centerIn: parent
                            anchors.horizontalCenterOffset: dot.visible ? (L10n.rightToLeft ? 7 : -7) : 0
                            text: tab.modelData.text
                            textStyle: TvThemeX.text.labelLarge
                            weight: 600
                            color: tab.checked ? TvThemeX.colors.primary : TvThemeX.colors.onSurfaceVariant
                        }
                        Rectangle {
                            id: dot
                            objectName: "tabDot"
                            visible: tab.modelData.dot
                            width: 8
                            height: 8
                            radius: 4
                            color: TvThemeX.colors.primary
                            anchors.verticalCenter: label.verticalCenter
                            x: L10n.rightToLeft ? label.x - 14 : label.x + label.width + 6
                        }
                    }
                    // qmllint enable deferred-property-id
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: !form.loaded
                running: visible
            }

            StackLayout {
                id: tabs
                anchors.fill: parent
                visible: form.loaded
                currentIndex: form.currentTab

                DetailsTab {
                    form: form
                    compact: root.compact
                    onPhotoRequested: root.openPhotoOptions()
                    onNewCategoryRequested: root.openNewCategory()
                    onScanRequested: root.scan(code => form.useScannedBarcode(code))
                    onPrintRequested: root.printLabel()
                }
                AdvancedTab {
                    form: form
                    compact: root.compact
                    onColorRequested: root.openColorDialog()
                    onExpiryRequested: root.openExpiryPicker()
                    onVariantScanRequested: label => root.scan(code => form.setVariantText(label, "barcode", code))
                }
                PackTab {
                    form: form
                }
            }
        }

        TvBottomBar {
            Layout.fillWidth: true
            TvPrimaryButton {
                objectName: "productSave"
                width: Math.min(parent.width, 720)
                anchors.horizontalCenter: parent.horizontalCenter
                label: L10n.save
                loading: form.busy
                pressAction: form.loaded ? root.save : null
            }
        }
    }

    BarcodeScanner {
        id: scanner
    }
    LabelSheets {
        id: labelSheets
    }

    NewCategoryDialog {
        id: newCategory
        parent: Overlay.overlay
        onNamed: name => form.createCategory(name)
    }
    ArchiveDialog {
        id: archiveDialog
        parent: Overlay.overlay
        onAccepted: form.archive()
    }
    ColorDialog {
        id: colorDialog
        parent: Overlay.overlay
        onChosen: argb => form.color = argb
    }
    ExpiryDialog {
        id: expiry
        parent: Overlay.overlay
        onPicked: day => form.setExpiry(day)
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
            folder: form.captureFolder()
            onTaken: path => form.useCapturedPicture(path)
            onClosed: Qt.callLater(() => camera.active = false)
        }
    }
    // qmllint enable

    // Built by the popups' loader in the kit, in this file's context.
    // qmllint disable unqualified
    Component {
        id: photoOptionsComponent
        PhotoOptions {
            hasPhoto: form.hasPhoto
        }
    }
    Component {
        id: pickerComponent
        PackProductPicker {
            picker: form.packPicker
            roomHeight: Math.round(root.Window.height * 0.7)
        }
    }
    // qmllint enable unqualified
}
