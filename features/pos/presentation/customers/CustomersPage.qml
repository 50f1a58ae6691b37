import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The shop's customers with what each still owes: search, filter chips, the sort by debt,
// the total owed, 200 more rows each time the list nears its end, and a new customer.
Item {
    id: root
    objectName: "customersPage"

    property string page
    property string path
    property var arguments: ({})

    CustomersPageState {
        id: customers
        services: App.services
        onDone: text => TvMessenger.done(text)
        onProblem: text => TvMessenger.problem(text)
    }
    Component.onDestruction: customers.onScreen = false

    CustomerEditor {
        id: editor
    }

    function create() {
        editor.editCustomerDialog(root, customers.canDebt, customers.canDiscount, null, "").then(input => {
                if (input)
                    customers.create(input);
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
            title: L10n.customersTitle
        }
        TextField {
            id: search
            objectName: "customersSearch"
            Layout.fillWidth: true
            placeholderText: L10n.searchCustomer
            // The icon sits at the start, on the right in Arabic.
            leftPadding: L10n.rightToLeft ? 12 : 44
            rightPadding: L10n.rightToLeft ? 44 : 12
            onTextEdited: customers.query = text
            TvIcon {
                // The field's own children are not mirrored.
                x: L10n.rightToLeft ? search.width - width - 12 : 12
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 22
                color: TvThemeX.tv.muted
            }
        }
        Flickable {
            Layout.fillWidth: true
            implicitHeight: chips.implicitHeight
            id: chipStrip
            contentWidth: chips.width
            flickableDirection: Flickable.HorizontalFlick
            // In Arabic the strip starts scrolled to its right end, where the first chip is.
            function toStart() {
                chipStrip.contentX = L10n.rightToLeft ? Math.max(0, chipStrip.contentWidth - chipStrip.width) : 0
            }
            onWidthChanged: toStart()
            onContentWidthChanged: toStart()
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: chips
                // As wide as the strip at least, so that the chips start at the start side.
                width: Math.max(implicitWidth, chipStrip.width)
                spacing: 8
                // The delegates read the page's own objects.
                // qmllint disable unqualified
                Repeater {
                    model: [{
                            "value": "all",
                            "label": L10n.all
                        }, {
                            "value": "withDebt",
                            "label": L10n.filterWithDebt
                        }, {
                            "value": "noDebt",
                            "label": L10n.filterNoDebt
                        }, {
                            "value": "withDiscount",
                            "label": L10n.filterWithDiscount
                        }]
                    ChoiceChip {
                        id: delegate2
                        required property var modelData
                        objectName: "customerFilter_" + delegate2.modelData.value
                        label: delegate2.modelData.label
                        selected: customers.filter === delegate2.modelData.value
                        onClicked: customers.filter = delegate2.modelData.value
                    }
                }
                // qmllint enable unqualified
                ChoiceChip {
                    id: sortChip
                    objectName: "customerSortByDebt"
                    label: L10n.sortByDebt
                    selected: customers.byDebt
                    leftPadding: L10n.rightToLeft ? 16 : 36
                    rightPadding: L10n.rightToLeft ? 36 : 16
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    onClicked: customers.byDebt = !customers.byDebt
                    TvIcon {
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "sort"
                        size: 18
                        color: sortChip.selected ? TvThemeX.colors.onPrimaryContainer : TvThemeX.colors.onSurface
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: customers.totalVisible
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: L10n.debtTotal
                color: TvThemeX.tv.muted
            }
            TvText {
                objectName: "customersDebtTotal"
                text: customers.totalText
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
                visible: customers.count === 0
                icon: "people"
                title: L10n.customersTitle
                body: L10n.noCustomers
            }
            // The delegates read the page's own objects.
            // qmllint disable unqualified
            ListView {
                id: list
                objectName: "customersList"
                anchors.fill: parent
                clip: true
                visible: customers.count > 0
                model: customers.rows
                bottomMargin: 88
                boundsBehavior: Flickable.StopAtBounds
                onContentYChanged: customers.onScroll(true, contentHeight + bottomMargin - height, contentY)
                delegate: ItemDelegate {
                    id: row
                    required property string customerId
                    required property string route
                    required property string name
                    required property string subtitle
                    required property string debt
                    required property bool owes
                    required property int index
                    objectName: "customerRow"
                    width: ListView.view.width
                    implicitHeight: Math.max(64, implicitContentHeight + 16)
                    onClicked: App.router.push(route)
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
                            icon: "person"
                            size: 40
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            TvText {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: row.name
                                weight: 600
                                elide: Text.ElideRight
                            }
                            TvText {
                                Layout.fillWidth: true
                                visible: row.subtitle.length > 0
                                // Written left to right (an isolate), aligned to the start.
                                text: "\u2066" + row.subtitle + "\u2069"
                                textStyle: TvThemeX.text.bodySmall
                                color: TvThemeX.tv.muted
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                        TvText {
                            text: row.debt
                            textStyle: TvThemeX.text.titleSmall
                            weight: 700
                            color: row.owes ? TvThemeX.tv.danger : TvThemeX.tv.muted
                        }
                    }
                }
            }
            // qmllint enable unqualified
            Button {
                id: fab
                objectName: "newCustomerButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 16
                highlighted: true
                font.capitalization: Font.MixedCase
                implicitHeight: 56
                leftPadding: 20
                rightPadding: 20
                text: L10n.newCustomer
                icon.source: ""
                onClicked: root.create()
                contentItem: RowLayout {
                    spacing: 8
                    TvIcon {
                        name: "person_add"
                        size: 22
                        color: TvThemeX.colors.onPrimary
                    }
                    TvText {
                        text: L10n.newCustomer
                        weight: 600
                        color: TvThemeX.colors.onPrimary
                    }
                }
            }
        }
    }
}
