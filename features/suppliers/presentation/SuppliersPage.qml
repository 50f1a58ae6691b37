import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Suppliers
import Talvorin.Theme
import Talvorin.Widgets

// The shop's suppliers with what it owes each: the search, all or only those owed something,
// the total owed over the search, and a new supplier.
Item {
    id: root
    objectName: "suppliersPage"

    property string page
    property string path
    property var arguments: ({})

    SuppliersPageState {
        id: suppliers
        services: App.services
        onProblem: text => TvMessenger.problem(text)
    }

    SupplierEditor {
        id: editor
    }

    function create() {
        editor.editSupplierDialog(root, suppliers.canDebt, null, "").then(input => {
                if (input)
                    suppliers.create(input);
            });
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        id: column
        width: Math.min(900, root.width - 32)
        x: (root.width - width) / 2
        y: 16
        height: root.height - 16
        spacing: 12

        PageHeader {
            Layout.fillWidth: true
            title: L10n.permSuppliers
        }
        TextField {
            id: search
            objectName: "suppliersSearch"
            Layout.fillWidth: true
            placeholderText: L10n.searchSupplier
            // The icon sits at the start, on the right in Arabic.
            leftPadding: L10n.rightToLeft ? 12 : 44
            rightPadding: L10n.rightToLeft ? 44 : 12
            onTextEdited: suppliers.query = text
            TvIcon {
                // The field's own children are not mirrored.
                x: L10n.rightToLeft ? search.width - width - 12 : 12
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 22
                color: TvThemeX.tv.muted
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ChoiceChip {
                objectName: "suppliersAll"
                label: L10n.all
                selected: !suppliers.owedOnly
                onClicked: suppliers.owedOnly = false
            }
            ChoiceChip {
                objectName: "suppliersOwed"
                label: L10n.filterOwed
                selected: suppliers.owedOnly
                onClicked: suppliers.owedOnly = true
            }
            Item {
                Layout.fillWidth: true
            }
            TvText {
                objectName: "suppliersTotal"
                visible: suppliers.showTotal
                text: "\u2066" + suppliers.totalText + "\u2069"
                weight: 700
                color: TvThemeX.tv.danger
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TvEmptyState {
                anchors.centerIn: parent
                width: Math.min(424, parent.width - 32)
                visible: !suppliers.loading && suppliers.rows.length === 0
                icon: "local_shipping"
                title: L10n.permSuppliers
                body: L10n.noSuppliers
            }
            // The delegates read the page's own objects.
            // qmllint disable unqualified
            ListView {
                id: list
                objectName: "suppliersList"
                anchors.fill: parent
                clip: true
                visible: suppliers.rows.length > 0
                model: suppliers.rows
                // The floating button never covers the last row.
                bottomMargin: 96
                boundsBehavior: Flickable.StopAtBounds
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    required property int index
                    objectName: "supplierRow"
                    width: ListView.view.width
                    implicitHeight: Math.max(64, implicitContentHeight + 16)
                    onClicked: App.router.push(row.modelData.route)
                    Rectangle {
                        anchors.top: parent.top
                        width: parent.width
                        height: 1
                        visible: row.index > 0
                        color: TvThemeX.tv.line
                    }
                    contentItem: RowLayout {
                        spacing: 14
                        TvIconTile {
                            icon: "local_shipping"
                            size: 40
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: row.modelData.name
                                textFormat: Text.PlainText
                                weight: 600
                                elide: Text.ElideRight
                            }
                            TvText {
                                Layout.fillWidth: true
                                visible: row.modelData.phone.length > 0
                                // Written left to right (an isolate), aligned to the start.
                                text: "\u2066" + row.modelData.phone + "\u2069"
                                textFormat: Text.PlainText
                                textStyle: TvThemeX.text.bodySmall
                                color: TvThemeX.tv.muted
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                        TvText {
                            text: row.modelData.owed ? "\u2066" + row.modelData.debtText + "\u2069" : row.modelData.debtText
                            textStyle: TvThemeX.text.titleSmall
                            weight: 700
                            color: row.modelData.owed ? TvThemeX.tv.danger : TvThemeX.tv.muted
                        }
                    }
                }
            }
            // qmllint enable unqualified
            Button {
                id: fab
                objectName: "newSupplierButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 16
                highlighted: true
                font.capitalization: Font.MixedCase
                implicitHeight: 56
                leftPadding: 20
                rightPadding: 20
                text: L10n.newSupplier
                onClicked: root.create()
                contentItem: RowLayout {
                    spacing: 8
                    TvIcon {
                        name: "add_business"
                        size: 22
                        color: TvThemeX.colors.onPrimary
                    }
                    TvText {
                        text: L10n.newSupplier
                        weight: 600
                        color: TvThemeX.colors.onPrimary
                    }
                }
            }
        }
    }
}
