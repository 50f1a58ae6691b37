import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The body of the points adjustment: add or remove, the whole points, a note. It closes with
// {add, points, note} on save, or with nothing.
Item {
    id: root

    property bool add: true

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 24

    function save() {
        TvPopups.closePopup(root, {
                "add": root.add,
                "points": pointsField.text,
                "note": noteField.text
            });
    }

    Component.onCompleted: pointsField.input.forceActiveFocus()

    ColumnLayout {
        id: column
        x: 24
        width: root.width - 48
        spacing: 12

        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: L10n.loyaltyAdjust
            textStyle: TvThemeX.text.titleLarge
            weight: 600
        }
        Row {
            spacing: 8
            ChoiceChip {
                objectName: "pointsAdd"
                label: L10n.add
                selected: root.add
                onClicked: root.add = true
            }
            ChoiceChip {
                objectName: "pointsRemove"
                label: L10n.loyaltyRemove
                selected: !root.add
                onClicked: root.add = false
            }
        }
        TvTextField {
            id: pointsField
            objectName: "pointsField"
            Layout.fillWidth: true
            label: L10n.loyaltyPoints
            keyboardType: "decimal"
            textDirection: "ltr"
            inputFormatter: (previous, next) => next.replace(/[^0-9]/g, "")
            onSubmitted: root.save()
        }
        TvTextField {
            id: noteField
            objectName: "pointsNote"
            Layout.fillWidth: true
            label: L10n.expenseNote + " (" + L10n.optional + ")"
            onSubmitted: root.save()
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            Button {
                flat: true
                font.capitalization: Font.MixedCase
                text: L10n.cancel
                onClicked: TvPopups.closePopup(root, false)
            }
            Button {
                objectName: "pointsSave"
                highlighted: true
                font.capitalization: Font.MixedCase
                text: L10n.save
                onClicked: root.save()
            }
        }
    }
}
