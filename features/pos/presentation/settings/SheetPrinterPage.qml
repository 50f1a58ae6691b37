import QtQuick
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The office printer: a sale on an A5 sheet, printing after each sale, which printer of the
// computer takes the sheets, and a test sheet.
Item {
    id: root
    objectName: "sheetPrinterPage"

    property string page
    property string path
    property var arguments: ({})

    SheetPrinterPageState {
        id: sheet
        services: App.services
        onNotice: key => TvMessenger.showSnackBar({ text: L10n.messages.text(key) })
    }

    SystemPrinterChoice {
        id: printers
    }

    function pickPrinter() {
        printers.pick(root, () => TvMessenger.showSnackBar({ text: L10n.printerSystemNone }), sheet.sheetPrinter,
                      L10n.sheetPrinterDefault).then(name => {
            if (name !== undefined && name !== null)
                sheet.setSheetPrinter(name)
        })
    }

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
                title: L10n.sheetPrinterTitle
            }

            TvCard {
                Layout.fillWidth: true
                Layout.topMargin: 16
                implicitHeight: switches.implicitHeight
                ColumnLayout {
                    id: switches
                    width: parent.width
                    spacing: 0
                    SettingSwitchRow {
                        objectName: "sheetA5Switch"
                        Layout.fillWidth: true
                        iconName: "description"
                        title: L10n.printerSheetA5
                        subtitle: L10n.printerSheetA5Hint
                        on: sheet.sheetA5
                        onSwitched: on => sheet.sheetA5 = on
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        implicitHeight: 1
                        color: TvThemeX.colors.outlineVariant
                    }
                    SettingSwitchRow {
                        objectName: "autoPrintSwitch"
                        Layout.fillWidth: true
                        iconName: "print"
                        title: L10n.printerAutoPrint
                        subtitle: L10n.printerAutoPrintHint
                        on: sheet.autoPrint
                        onSwitched: on => sheet.autoPrint = on
                    }
                }
            }

            TvSectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 24
                text: L10n.sheetPrinterWhich
            }
            DeviceCard {
                objectName: "sheetPrinterCard"
                Layout.fillWidth: true
                Layout.topMargin: 8
                icon: "usb"
                title: sheet.sheetPrinter.length > 0 ? sheet.sheetPrinter : L10n.sheetPrinterDefault
                subtitle: L10n.sheetPrinterPickHint
                onClicked: root.pickPrinter()
            }

            TvActionTile {
                objectName: "sheetPrinterTest"
                Layout.fillWidth: true
                Layout.topMargin: 16
                icon: "print"
                label: L10n.printerTest
                tapAction: sheet.busy ? null : () => sheet.test()
            }
        }
    }
}
