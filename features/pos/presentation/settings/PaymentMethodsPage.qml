import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The ways of paying the till offers: one row per method with its switch, a tap on the name
// renames it, and the wide button adds one. Nothing is deleted here.
Item {
    id: root
    objectName: "paymentMethodsPage"

    property string page
    property string path
    property var arguments: ({})

    PaymentMethodsPageState {
        id: methods
        services: App.services
    }

    function kindLabel(kind) {
        switch (kind) {
        case "cash":
            return L10n.payCash
        case "card":
            return L10n.payCard
        case "transfer":
            return L10n.payTransfer
        case "cheque":
            return L10n.payCheque
        case "credit":
            return L10n.payCredit
        case "loyalty":
            return L10n.payLoyalty
        }
        return L10n.payOther
    }

    function kindIcon(kind) {
        switch (kind) {
        case "cash":
            return "payments"
        case "card":
            return "credit_card"
        case "transfer":
            return "account_balance"
        case "cheque":
            return "receipt"
        case "credit":
            return "account_balance_wallet"
        case "loyalty":
            return "loyalty"
        }
        return "more_horiz"
    }

    // Opens the editor for that method, or for a new one (empty id).
    function edit(methodId) {
        methods.edit(methodId)
        editor.confirmed = false
        editor.open()
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 120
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
                title: L10n.paymentMethodsTitle
            }

            TvCard {
                Layout.fillWidth: true
                Layout.topMargin: 16
                implicitHeight: list.implicitHeight
                visible: methods.rows.length > 0

                ColumnLayout {
                    id: list
                    width: parent.width
                    spacing: 0
                    Repeater {
                        model: methods.rows
                        ColumnLayout {
                            id: row
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            spacing: 0
                            Rectangle {
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                implicitHeight: 1
                                visible: row.index > 0
                                color: TvThemeX.colors.outlineVariant
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                Layout.rightMargin: 8
                                Layout.topMargin: 6
                                Layout.bottomMargin: 6
                                spacing: 14
                                TvIcon {
                                    // qmllint disable unqualified
                                    name: root.kindIcon(row.modelData.kind)
                                    // qmllint enable unqualified
                                    size: 24
                                    color: TvThemeX.colors.primary
                                }
                                ItemDelegate {
                                    id: nameButton
                                    objectName: "paymentMethodName"
                                    Layout.fillWidth: true
                                    implicitHeight: 56
                                    leftPadding: 4
                                    rightPadding: 4
                                    Accessible.name: row.modelData.name
                                    // qmllint disable unqualified
                                    onClicked: root.edit(row.modelData.id)
                                    // qmllint enable unqualified
                                    background: Rectangle {
                                        radius: 8
                                        color: nameButton.hovered || nameButton.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
                                    }
                                    contentItem: ColumnLayout {
                                        spacing: 2
                                        TvText {
                                            horizontalAlignment: Text.AlignLeft
                                            Layout.fillWidth: true
                                            text: row.modelData.name
                                            textStyle: TvThemeX.text.titleSmall
                                            weight: 600
                                            elide: Text.ElideRight
                                        }
                                        TvText {
                                            horizontalAlignment: Text.AlignLeft
                                            Layout.fillWidth: true
                                            // qmllint disable unqualified
                                            text: root.kindLabel(row.modelData.kind)
                                            // qmllint enable unqualified
                                            textStyle: TvThemeX.text.bodySmall
                                            color: TvThemeX.tv.muted
                                            elide: Text.ElideRight
                                        }
                                    }
                                }
                                Switch {
                                    objectName: "paymentMethodActive"
                                    checked: row.modelData.active
                                    Accessible.name: row.modelData.name
                                    // qmllint disable unqualified
                                    onToggled: methods.setActive(row.modelData.id, checked)
                                    // qmllint enable unqualified
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // Adds a method.
    Button {
        id: addButton
        objectName: "paymentMethodAdd"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        implicitHeight: 56
        leftPadding: 18
        rightPadding: 22
        Accessible.name: L10n.addPaymentMethod
        onClicked: root.edit("")
        background: Rectangle {
            radius: 16
            color: addButton.hovered ? Qt.darker(TvThemeX.colors.primaryContainer, 1.04) : TvThemeX.colors.primaryContainer
            border.width: 1
            border.color: TvThemeX.colors.outlineVariant
        }
        contentItem: RowLayout {
            spacing: 10
            TvIcon {
                name: "add"
                size: 24
                color: TvThemeX.colors.onPrimaryContainer
            }
            TvText {
                horizontalAlignment: Text.AlignLeft
                text: L10n.addPaymentMethod
                textStyle: TvThemeX.text.labelLarge
                weight: 600
                color: TvThemeX.colors.onPrimaryContainer
            }
        }
    }

    // The editor: the name, and for a new method its kind. Only a confirmed, non-blank name is
    // saved; Esc, the close button or a tap outside saves nothing.
    TvFieldDialog {
        id: editor
        objectName: "paymentMethodEditor"
        property bool confirmed: false
        parent: Overlay.overlay
        title: methods.editorNew ? L10n.addPaymentMethod : L10n.edit
        maxWidth: 460
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onAccepted: confirmed = true
        onClosed: methods.finishEdit(confirmed)
        // Built by the dialog's loader, in this file's context.
        // qmllint disable unqualified
        contentComponent: Component {
            ColumnLayout {
                spacing: 16
                TvTextField {
                    id: nameField
                    objectName: "paymentMethodNameField"
                    Layout.fillWidth: true
                    label: L10n.name
                    text: methods.editorName
                    textInputAction: "done"
                    onEdited: value => methods.editorName = value
                    onSubmitted: editor.accept()
                    Connections {
                        target: editor
                        function onOpened() {
                            nameField.input.forceActiveFocus()
                        }
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    visible: methods.editorNew
                    spacing: 8
                    Repeater {
                        model: methods.editorKinds
                        ChoiceChip {
                            required property string modelData
                            objectName: "paymentKind_" + modelData
                            label: root.kindLabel(modelData)
                            selected: methods.editorKind === modelData
                            onClicked: methods.editorKind = modelData
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
        TextActionButton {
            label: L10n.cancel
            onClicked: editor.reject()
        }
        TextActionButton {
            objectName: "paymentMethodSave"
            label: L10n.save
            onClicked: editor.accept()
        }
    }
}
