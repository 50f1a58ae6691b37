pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The customer picker: a search over the customers with their debts, the ticket's customer
// highlighted. In cart mode a choice goes on the ticket; in pick mode it closes the popup with
// the customer ({id, name, phone}). A customer that cannot be saved is told; the picker stays.
TillPopupBody {
    id: root

    property bool pickMode: false

    bodyWidth: 520
    implicitHeight: (root.Window.window ? root.Window.window.height : 700) * 0.8
    spacing: 8

    CustomerPickerState {
        id: picker
        services: App.services
        pick: root.pickMode
        onClosed: TvPopups.closePopup(root, true)
        onPicked: customer => TvPopups.closePopup(root, customer)
        onProblem: text => TvMessenger.problem(text)
    }
    Component.onDestruction: picker.onScreen = false

    readonly property bool tight: TvPopups.tvPopupTight(root)

    TvText {
        visible: !root.tight
        text: L10n.customerButton
        textStyle: TvThemeX.text.headlineSmall
        weight: 700
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        TextField {
            id: search
            objectName: "customerSearch"
            Layout.fillWidth: true
            placeholderText: L10n.searchCustomer
            Component.onCompleted: forceActiveFocus()
            onTextEdited: picker.query = text
        }
        Button {
            font.capitalization: Font.MixedCase
            objectName: "newCustomer"
            text: L10n.newCustomer
            // The customer form, with the search text as the name.
            onClicked: editor.editCustomerDialog(root, picker.canDebt, picker.canDiscount, null, search.text).then(input => {
                    if (input)
                        picker.createFromForm(input);
                })
        }
        Button {
            font.capitalization: Font.MixedCase
            visible: picker.canRemove
            flat: true
            text: L10n.removeCustomer
            onClicked: picker.removeCustomer()
        }
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: TvThemeX.tv.line
    }
    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true
        TvText {
            anchors.centerIn: parent
            visible: list.count === 0
            text: L10n.noCustomers
            color: TvThemeX.tv.muted
        }
        ListView {
            id: list
            anchors.fill: parent
            clip: true
            model: picker.rows
            delegate: ItemDelegate {
                id: row
                required property var modelData
                objectName: "customerRow"
                width: ListView.view.width
                highlighted: modelData.current
                onClicked: picker.select(modelData.id)
                contentItem: RowLayout {
                    spacing: 12
                    TvIcon {
                        name: "person"
                        color: TvThemeX.colors.onSurfaceVariant
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        TvText {
                            Layout.fillWidth: true
                            text: row.modelData.name
                            elide: Text.ElideRight
                            weight: 600
                        }
                        TvText {
                            visible: row.modelData.phone.length > 0
                            text: row.modelData.phone
                            textStyle: TvThemeX.text.bodySmall
                            color: TvThemeX.tv.muted
                            LayoutMirroring.enabled: false
                        }
                    }
                    TvText {
                        visible: row.modelData.debt.length > 0
                        text: row.modelData.debt
                        weight: 700
                        color: TvThemeX.tv.danger
                    }
                }
            }
        }
    }

    CustomerEditor {
        id: editor
    }
}
