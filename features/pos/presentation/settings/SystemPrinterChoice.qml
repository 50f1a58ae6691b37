import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The sheet that picks a printer installed on the computer. pick() gives a promise of the
// chosen printer's name, the empty text for the default row, or undefined when the sheet was
// closed without a choice or not shown (no printer: noPrinter runs instead).
Item {
    id: root

    // The rows of the sheet being shown.
    property var rows: []
    property string defaultLabel

    SystemPrinterPicker {
        id: picker
        services: App.services
    }

    function pick(context, noPrinter, current, defaultLabel) {
        const withDefault = defaultLabel !== undefined && defaultLabel.length > 0
        const listed = picker.rows(current, withDefault)
        if (listed.length === 0) {
            noPrinter()
            return Promise.resolve(undefined)
        }
        root.rows = listed
        root.defaultLabel = withDefault ? defaultLabel : ""
        return TvPopups.showTvPopup(context, sheet)
    }

    // Built by the popup's loader, in this file's context.
    // qmllint disable unqualified
    Component {
        id: sheet
        ColumnLayout {
            id: body
            implicitWidth: 460
            spacing: 0
            Repeater {
                model: root.rows
                ItemDelegate {
                    id: rowButton
                    required property var modelData
                    objectName: modelData.defaultRow ? "systemPrinterDefault" : "systemPrinterRow"
                    Layout.fillWidth: true
                    implicitHeight: 64
                    leftPadding: 16
                    rightPadding: 16
                    Accessible.name: modelData.defaultRow ? root.defaultLabel : modelData.name
                    onClicked: TvPopups.closePopup(body, modelData.name)
                    background: Rectangle {
                        radius: 12
                        color: rowButton.hovered || rowButton.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.08) : "transparent"
                    }
                    contentItem: RowLayout {
                        spacing: 14
                        TvIcon {
                            name: rowButton.modelData.defaultRow ? "computer" : "print"
                            size: 24
                            color: TvThemeX.colors.primary
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            TvText {
                                horizontalAlignment: Text.AlignLeft
                                Layout.fillWidth: true
                                text: rowButton.modelData.defaultRow ? root.defaultLabel : rowButton.modelData.name
                                textStyle: TvThemeX.text.titleSmall
                                weight: 600
                                elide: Text.ElideRight
                            }
                            TvText {
                                horizontalAlignment: Text.AlignLeft
                                Layout.fillWidth: true
                                visible: rowButton.modelData.isDefault
                                text: L10n.printerSystemDefault
                                textStyle: TvThemeX.text.bodySmall
                                color: TvThemeX.tv.muted
                            }
                        }
                        TvIcon {
                            visible: rowButton.modelData.checked
                            name: "check"
                            size: 22
                            color: TvThemeX.colors.primary
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
