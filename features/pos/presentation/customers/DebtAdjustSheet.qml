import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The body of the debt adjustment sheet: add or reduce, the amount, the reason, the debt after
// the change, the refusal. It closes with {delta, note} or with nothing.
Item {
    id: root

    function start(partyName, debt) {
        sheet.partyName = partyName;
        sheet.debt = debt;
        amountField.input.forceActiveFocus();
    }

    function done() {
        const result = sheet.done();
        if (result)
            TvPopups.closePopup(root, result);
    }

    implicitWidth: 480
    implicitHeight: column.implicitHeight + 24

    DebtAdjustSheetState {
        id: sheet
        language: L10n.localeCode
    }

    ColumnLayout {
        id: column
        x: 24
        width: root.width - 48
        spacing: 12

        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: L10n.debtAdjust
            textStyle: TvThemeX.text.titleLarge
            weight: 600
        }
        TvText {
            objectName: "debtAdjustHeadline"
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: sheet.headline
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            // The delegates read the page's own objects.
            // qmllint disable unqualified
            Repeater {
                model: [{
                        "add": true,
                        "icon": "add",
                        "label": L10n.debtAdjustAdd
                    }, {
                        "add": false,
                        "icon": "remove",
                        "label": L10n.debtAdjustReduce
                    }]
                Button {
                    id: delegate3
                    required property var modelData
                    objectName: delegate3.modelData.add ? "debtAdjustAddSegment" : "debtAdjustReduceSegment"
                    Layout.fillWidth: true
                    font.capitalization: Font.MixedCase
                    highlighted: sheet.add === delegate3.modelData.add
                    flat: sheet.add !== delegate3.modelData.add
                    text: (delegate3.modelData.add ? "+  " : "−  ") + delegate3.modelData.label
                    onClicked: sheet.add = delegate3.modelData.add
                }
            }
            // qmllint enable unqualified
        }
        TvTextField {
            id: amountField
            objectName: "debtAdjustAmount"
            Layout.fillWidth: true
            label: L10n.amount
            keyboardType: "decimal"
            textDirection: "ltr"
            inputFormatter: (previous, next) => next.replace(/[^0-9.,]/g, "")
            // qmllint disable unqualified
            suffix: Component {
                TvText {
                    text: sheet.symbol
                    color: TvThemeX.tv.muted
                }
            }
            // qmllint enable unqualified
            text: sheet.amount
            onEdited: text => sheet.amount = text
            onSubmitted: root.done()
        }
        TvTextField {
            objectName: "debtAdjustReason"
            Layout.fillWidth: true
            label: L10n.debtAdjustReason + " (" + L10n.optional + ")"
            inputFormatter: (previous, next) => next.slice(0, 120)
            text: sheet.reason
            onEdited: text => sheet.reason = text
            onSubmitted: root.done()
        }
        RowLayout {
            Layout.fillWidth: true
            visible: sheet.previewVisible
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: L10n.debtAdjustAfter
            }
            TvText {
                objectName: "debtAdjustPreview"
                text: sheet.previewText
                weight: 700
                color: sheet.previewSettled ? TvThemeX.tv.success : TvThemeX.tv.danger
            }
        }
        TvBanner {
            Layout.fillWidth: true
            visible: sheet.error.length > 0
            text: sheet.error
            tone: TvBannerTone.error
        }
        TvPrimaryButton {
            objectName: "debtAdjustSave"
            Layout.fillWidth: true
            Layout.topMargin: 4
            label: L10n.save
            pressAction: () => root.done()
        }
    }
}
