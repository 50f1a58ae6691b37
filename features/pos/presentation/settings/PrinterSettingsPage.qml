import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// A thermal printer: how it is reached, its device or address, its language, its paper or
// labels, the receipt options, and a test page or a drawer pulse. Every change is saved at
// once. The receipt printer, the label printer, or the printer of one kitchen station.
Item {
    id: root
    objectName: "printerSettingsPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property var sections: printer.sections

    PrinterSettingsPageState {
        id: printer
        label: root.arguments.label === true
        stationId: root.arguments.stationId !== undefined && root.arguments.stationId !== null ? String(root.arguments.stationId) : ""
        services: App.services
        onNotice: (key, detail) => TvMessenger.showSnackBar({ text: detail.length > 0 ? L10n.messages.text(key) + " " + detail : L10n.messages.text(key) })
        onPairedListed: devices => root.showPaired(devices)
    }

    SystemPrinterChoice {
        id: systemPrinters
    }

    readonly property string title: {
        if (printer.variant === "station") {
            const name = root.arguments.stationName
            return typeof name === "string" && name.length > 0 ? name : L10n.kitchenPrinter
        }
        return printer.variant === "label" ? L10n.labelPrinterTitle : L10n.printerTitle
    }

    // The device card's action for the kind.
    function chooseDevice() {
        if (printer.kind === "ble")
            searchBle()
        else if (printer.kind === "usb")
            pickWindows()
        else if (printer.kind === "bluetooth")
            printer.listPaired()
    }

    function pickWindows() {
        systemPrinters.pick(root, () => TvMessenger.showSnackBar({ text: L10n.printerSystemNone }), printer.address).then(name => {
            if (typeof name === "string" && name.length > 0)
                printer.chooseSystemPrinter(name)
        })
    }

    function searchBle() {
        TvPopups.showTvPopup(root, bleSheet).then(device => {
            if (device && device.id !== undefined)
                printer.chooseBle(device.id, device.name)
        })
    }

    property var paired: []
    function showPaired(devices) {
        root.paired = devices
        TvPopups.showTvPopup(root, pairedSheet).then(device => {
            if (device && device.address !== undefined)
                printer.choosePaired(device.address, device.name)
        })
    }

    // Built by the popup's loader, in this file's context.
    // qmllint disable unqualified
    Component {
        id: bleSheet
        BleSearchSheet {}
    }
    Component {
        id: pairedSheet
        ColumnLayout {
            id: pairedBody
            implicitWidth: 460
            spacing: 0
            Repeater {
                model: root.paired
                ItemDelegate {
                    id: pairedRow
                    required property var modelData
                    objectName: "pairedRow"
                    Layout.fillWidth: true
                    implicitHeight: 64
                    Accessible.name: modelData.name
                    onClicked: TvPopups.closePopup(pairedBody, { "address": modelData.address, "name": modelData.name })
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
                                text: pairedRow.modelData.name
                                textStyle: TvThemeX.text.titleSmall
                                weight: 600
                                elide: Text.ElideRight
                            }
                            TvText {
                                horizontalAlignment: Text.AlignLeft
                                Layout.fillWidth: true
                                text: "\u2066" + pairedRow.modelData.address + "\u2069"
                                textStyle: TvThemeX.text.bodySmall
                                color: TvThemeX.tv.muted
                            }
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(760, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 0

            PageHeader {
                Layout.fillWidth: true
                title: root.title
            }

            TvSectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: L10n.printerConnection
            }
            ChoiceChips {
                Layout.fillWidth: true
                Layout.topMargin: 8
                namePrefix: "printerKind_"
                options: [{ "value": "none", "label": L10n.printerNone }, { "value": "usb", "label": L10n.printerUsb }, { "value": "ble", "label": L10n.printerBle }, { "value": "network", "label": L10n.printerNetwork }]
                current: printer.kind
                onChosen: value => printer.setKind(value)
            }

            TvBanner {
                Layout.fillWidth: true
                Layout.topMargin: 16
                visible: root.sections.indexOf("noneBanner") >= 0
                tone: TvBannerTone.info
                text: L10n.printerNoneHint
            }
            TvCard {
                Layout.fillWidth: true
                Layout.topMargin: 16
                visible: root.sections.indexOf("autoPrintCard") >= 0
                implicitHeight: autoPrintAlone.implicitHeight
                SettingSwitchRow {
                    id: autoPrintAlone
                    width: parent.width
                    iconName: "print"
                    title: L10n.printerAutoPrint
                    subtitle: L10n.printerAutoPrintHint
                    on: printer.autoPrint
                    onSwitched: on => printer.setAutoPrint(on)
                }
            }

            DeviceCard {
                Layout.fillWidth: true
                Layout.topMargin: 16
                visible: printer.kind === "ble" || printer.kind === "usb" || printer.kind === "bluetooth"
                icon: printer.kind === "usb" ? "usb" : "bluetooth"
                title: printer.deviceTitleKey.length > 0 ? L10n.messages.text(printer.deviceTitleKey) : printer.deviceName
                subtitle: printer.deviceSubtitleKey.length > 0 ? L10n.messages.text(printer.deviceSubtitleKey) : printer.address
                subtitleLeftToRight: printer.deviceSubtitleKey.length === 0
                onClicked: root.chooseDevice()
            }

            TvTextField {
                id: addressField
                objectName: "printerAddress"
                Layout.fillWidth: true
                Layout.topMargin: 16
                visible: root.sections.indexOf("address") >= 0
                label: L10n.printerIp
                hint: "192.168.1.100"
                textDirection: "ltr"
                keyboardType: "url"
                textCapitalization: "none"
                textInputAction: "done"
                text: printer.initialAddress
                validator: () => printer.addressInvalid ? L10n.printerIpInvalid : ""
                onEdited: value => printer.setAddressText(value)
                // qmllint disable unqualified
                below: Component {
                    TvText {
                        horizontalAlignment: Text.AlignLeft
                        topPadding: 6
                        text: L10n.printerIpHint
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.muted
                        wrapMode: Text.Wrap
                    }
                }
                // qmllint enable unqualified
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: root.sections.indexOf("languages") >= 0
                spacing: 8
                TvSectionTitle {
                    Layout.fillWidth: true
                    text: L10n.printerLanguage
                }
                ChoiceChips {
                    Layout.fillWidth: true
                    namePrefix: "printerLanguage_"
                    options: [{ "value": "escpos", "label": "ESC/POS" }, { "value": "escposLegacy", "label": "ESC/POS (ESC *)" }, { "value": "tspl", "label": "TSPL" }, { "value": "cpcl", "label": "CPCL" }, { "value": "zpl", "label": "ZPL" }]
                    current: printer.language
                    onChosen: value => printer.setLanguage(value)
                }
                TvText {
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                    text: L10n.printerLanguageHint
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                }
            }

            // The label printer.
            TvCard {
                Layout.fillWidth: true
                Layout.topMargin: 16
                visible: root.sections.indexOf("labelFlip") >= 0
                implicitHeight: flipRow.implicitHeight
                SettingSwitchRow {
                    id: flipRow
                    width: parent.width
                    iconName: "screen_rotation"
                    title: L10n.labelFlip
                    subtitle: L10n.labelFlipHint
                    on: printer.flip
                    onSwitched: on => printer.setFlip(on)
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                visible: root.sections.indexOf("labelSize") >= 0
                spacing: 8
                TvSectionTitle {
                    Layout.fillWidth: true
                    text: L10n.labelSize
                }
                ChoiceChips {
                    Layout.fillWidth: true
                    namePrefix: "labelSize_"
                    options: [{ "value": "40x30", "label": "40 × 30" }, { "value": "50x30", "label": "50 × 30" }, { "value": "50x25", "label": "50 × 25" }, { "value": "60x40", "label": "60 × 40" }, { "value": "30x20", "label": "30 × 20" }, { "value": "58x40", "label": "58 × 40" }]
                    current: printer.labelWidthMm + "x" + printer.labelHeightMm
                    onChosen: value => {
                        const size = value.split("x")
                        printer.setLabelSize(Number(size[0]), Number(size[1]))
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: [{ "field": "width", "label": L10n.labelWidth }, { "field": "height", "label": L10n.labelHeight }, { "field": "gap", "label": L10n.labelGap }]
                        TvTextField {
                            id: mmField
                            required property var modelData
                            objectName: "label_" + modelData.field
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: modelData.label
                            textDirection: "ltr"
                            keyboardType: "decimal"
                            // Follows the stored value (a size chip changes it) while it reads as one.
                            readonly property int stored: modelData.field === "width" ? printer.labelWidthMm : modelData.field === "height" ? printer.labelHeightMm : printer.gapMm
                            onStoredChanged: {
                                if (Number(text.trim()) !== stored || text.trim().length === 0)
                                    text = String(stored)
                            }
                            Component.onCompleted: text = String(stored)
                            onEdited: value => printer.setLabelField(modelData.field, value)
                            // qmllint disable unqualified
                            suffix: Component {
                                TvText {
                                    text: "mm"
                                    textStyle: TvThemeX.text.bodyMedium
                                    color: TvThemeX.tv.muted
                                }
                            }
                            // qmllint enable unqualified
                        }
                    }
                }
            }

            // The receipt and station printers.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                visible: root.sections.indexOf("paper") >= 0
                spacing: 8
                TvSectionTitle {
                    Layout.fillWidth: true
                    text: L10n.printerPaper
                }
                ChoiceChips {
                    Layout.fillWidth: true
                    namePrefix: "paper_"
                    options: [{ "value": 58, "label": "58 mm" }, { "value": 80, "label": "80 mm" }]
                    current: printer.paperMm
                    onChosen: value => printer.setPaperMm(value)
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                visible: root.sections.indexOf("copies") >= 0
                spacing: 8
                TvSectionTitle {
                    Layout.fillWidth: true
                    text: L10n.printerCopies
                }
                ChoiceChips {
                    Layout.fillWidth: true
                    namePrefix: "copies_"
                    options: [{ "value": 1, "label": "1" }, { "value": 2, "label": "2" }, { "value": 3, "label": "3" }]
                    current: printer.copies
                    onChosen: value => printer.setCopies(value)
                }
            }
            TvCard {
                Layout.fillWidth: true
                Layout.topMargin: 16
                visible: root.sections.indexOf("receiptSwitches") >= 0
                implicitHeight: receiptSwitches.implicitHeight
                ColumnLayout {
                    id: receiptSwitches
                    width: parent.width
                    spacing: 0
                    SettingSwitchRow {
                        Layout.fillWidth: true
                        iconName: "print"
                        title: L10n.printerAutoPrint
                        subtitle: L10n.printerAutoPrintHint
                        on: printer.autoPrint
                        onSwitched: on => printer.setAutoPrint(on)
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        implicitHeight: 1
                        color: TvThemeX.colors.outlineVariant
                    }
                    SettingSwitchRow {
                        Layout.fillWidth: true
                        iconName: "point_of_sale"
                        title: L10n.printerAutoDrawer
                        subtitle: L10n.printerAutoDrawerHint
                        on: printer.autoDrawer
                        onSwitched: on => printer.setAutoDrawer(on)
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: root.sections.indexOf("testTile") >= 0
                spacing: 12
                TvActionTile {
                    objectName: "printerTest"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    icon: "print"
                    label: L10n.printerTest
                    tapAction: printer.testEnabled ? () => printer.test() : null
                }
                TvActionTile {
                    objectName: "printerDrawer"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    visible: root.sections.indexOf("drawerTile") >= 0
                    icon: "point_of_sale"
                    label: L10n.openDrawer
                    tapAction: printer.drawerEnabled ? () => printer.openDrawer() : null
                }
            }
        }
    }
}
