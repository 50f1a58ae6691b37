import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The refund sheet of one completed sale: showRefundSheet(context, saleId) opens it (a dialog
// from 600 wide, else a sheet) and resolves when it closes, with true once a refund was
// recorded. The caller asks for the refund permission first.
Item {
    id: root

    property string saleId

    function showRefundSheet(context, saleId) {
        root.saleId = saleId
        return TvPopups.showTvPopup(context, sheet).then(recorded => recorded === true)
    }

    // Built by the popup's loader, in this file's context.
    // qmllint disable unqualified
    Component {
        id: sheet
        ColumnLayout {
            id: body
            objectName: "refundSheet"
            implicitWidth: 520
            spacing: 0

            RefundSheetState {
                id: refund
                objectName: "refundState"
                services: App.services
                language: L10n.localeCode
                saleId: root.saleId
                onDone: text => {
                    TvPopups.closePopup(body, true)
                    TvMessenger.done(text)
                }
            }
            Component.onDestruction: refund.onScreen = false

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 8
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: L10n.refundTitle
                    textStyle: TvThemeX.text.titleLarge
                    weight: 600
                }
                TextActionButton {
                    objectName: "refundAll"
                    visible: refund.canRefundAll
                    label: L10n.refundAll
                    onClicked: refund.refundAll()
                }
            }
            TvText {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                horizontalAlignment: Text.AlignLeft
                text: "\u2066" + refund.number + "\u2069"
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
            }
            TvSpinner {
                Layout.alignment: Qt.AlignHCenter
                Layout.margins: 32
                visible: !refund.loaded
                width: 36
                height: 36
            }
            TvBanner {
                Layout.fillWidth: true
                Layout.margins: 16
                visible: refund.allRefunded
                tone: TvBannerTone.info
                text: L10n.allRefunded
            }
            ColumnLayout {
                Layout.fillWidth: true
                visible: refund.loaded && !refund.allRefunded
                spacing: 0
                TvSectionTitle {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 12
                    text: L10n.refundPickLines
                }
                Repeater {
                    model: refund.lines
                    RowLayout {
                        id: lineRow
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 8
                        Layout.topMargin: 4
                        spacing: 4
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: lineRow.modelData.name
                                elide: Text.ElideRight
                            }
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: lineRow.modelData.left
                                textStyle: TvThemeX.text.bodySmall
                                weight: 700
                                elide: Text.ElideRight
                            }
                        }
                        ToolButton {
                            objectName: "refundLess"
                            enabled: lineRow.modelData.canLess
                            implicitWidth: 44
                            implicitHeight: 44
                            Accessible.name: "-"
                            onClicked: refund.step(lineRow.modelData.id, -1000)
                            contentItem: TvIcon {
                                name: "remove"
                                size: 22
                                color: TvThemeX.colors.primary
                                opacity: parent.enabled ? 1 : 0.4
                            }
                        }
                        TvText {
                            Layout.preferredWidth: 44
                            horizontalAlignment: Text.AlignHCenter
                            text: lineRow.modelData.chosen
                            textStyle: TvThemeX.text.titleMedium
                            weight: 700
                        }
                        ToolButton {
                            objectName: "refundMore"
                            enabled: lineRow.modelData.canMore
                            implicitWidth: 44
                            implicitHeight: 44
                            Accessible.name: "+"
                            onClicked: refund.step(lineRow.modelData.id, 1000)
                            contentItem: TvIcon {
                                name: "add"
                                size: 22
                                color: TvThemeX.colors.primary
                                opacity: parent.enabled ? 1 : 0.4
                            }
                        }
                    }
                }
                TvSectionTitle {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 16
                    text: L10n.refundMethod
                }
                Flow {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 8
                    spacing: 8
                    Repeater {
                        model: refund.ways
                        ChoiceChip {
                            required property var modelData
                            objectName: "refundWay_" + modelData.id
                            label: modelData.label
                            selected: modelData.selected
                            onClicked: refund.chooseWay(modelData.id)
                        }
                    }
                }
                TvTextField {
                    objectName: "refundReason"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 16
                    label: L10n.refundReason
                    textCapitalization: "sentences"
                    textInputAction: "done"
                    onEdited: value => refund.reason = value
                    onSubmitted: refund.confirm()
                }
                TvBanner {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 12
                    visible: refund.error.length > 0
                    tone: TvBannerTone.error
                    text: refund.error
                }
                TvPrimaryButton {
                    objectName: "refundConfirm"
                    Layout.fillWidth: true
                    Layout.margins: 16
                    label: refund.confirmLabel
                    trailingIcon: "keyboard_return"
                    loading: refund.busy
                    pressAction: refund.canConfirm ? () => refund.confirm() : null
                }
            }
        }
    }
    // qmllint enable unqualified
}
