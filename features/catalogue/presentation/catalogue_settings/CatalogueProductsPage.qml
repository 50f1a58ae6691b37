pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Catalogue
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// "/catalogue/products": which products the online catalogue shows. The switches follow the
// stored flag; the page's state holds the search and the counts.
Item {
    id: root
    objectName: "catalogueProductsPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property real columnWidth: Math.min(720, width - 32)
    readonly property real sideMargin: (width - columnWidth) / 2

    CatalogueProductsState {
        id: products
        services: App.services
        language: L10n.localeCode
        onPermissionWanted: permission => {
            check.requirePermission(root, permission).then(allowed => products.answerPermission(allowed))
        }
    }

    PermissionCheck {
        id: check
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Layout.leftMargin: 8
            Layout.rightMargin: 16
            ToolButton {
                objectName: "catalogueProductsBack"
                icon.source: ""
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
                    color: TvThemeX.colors.onSurface
                }
                Accessible.name: L10n.back
                onClicked: App.router.pop()
            }
            TvText {
                Layout.fillWidth: true
                text: L10n.catalogueProducts
                textStyle: TvThemeX.text.titleLarge
                elide: Text.ElideRight
            }
        }

        TvTextField {
            objectName: "catalogueProductsSearch"
            Layout.fillWidth: true
            Layout.leftMargin: root.sideMargin
            Layout.rightMargin: root.sideMargin
            icon: "search"
            hint: L10n.search
            textInputAction: "done"
            onEdited: text => products.search = text
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: root.sideMargin
            Layout.rightMargin: root.sideMargin - 8
            Layout.topMargin: 8
            spacing: 4
            TvText {
                objectName: "catalogueProductsCount"
                Layout.fillWidth: true
                text: L10n.messages.catalogueProductsCount(products.shownCount, products.totalCount)
                color: TvThemeX.tv.muted
                textStyle: TvThemeX.text.bodyMedium
                elide: Text.ElideRight
            }
            Button {
                objectName: "catalogueShowAll"
                flat: true
                font.capitalization: Font.MixedCase
                text: L10n.catalogueShowAll
                onClicked: products.showAll()
            }
            Button {
                objectName: "catalogueHideAll"
                flat: true
                font.capitalization: Font.MixedCase
                text: L10n.catalogueHideAll
                onClicked: products.hideAll()
            }
        }

        ListView {
            id: list
            objectName: "catalogueProductsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: products.rows
            bottomMargin: 16
            delegate: ItemDelegate {
                id: row
                required property string productId
                required property string name
                required property var imagePath
                required property bool shown
                required property var product
                x: (list.width - width) / 2
                width: root.columnWidth
                implicitHeight: Math.max(64, implicitContentHeight + 16)
                leftPadding: 8
                rightPadding: 8
                Accessible.role: Accessible.CheckBox
                Accessible.name: row.name
                Accessible.checked: row.shown
                onClicked: products.setShown(row.productId, !row.shown)
                background: Rectangle {
                    radius: 12
                    color: row.hovered || row.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 12
                    ProductAvatar {
                        name: row.name
                        imagePath: row.imagePath
                        product: row.product
                        size: 44
                    }
                    TvText {
                        Layout.fillWidth: true
                        // At the start side, whatever the name's own direction.
                        horizontalAlignment: Text.AlignLeft
                        textFormat: Text.PlainText
                        text: row.name
                        textStyle: TvThemeX.text.bodyLarge
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    // It shows the stored flag: a press asks for the change, the list follows the database.
                    Switch {
                        objectName: "catalogueProductSwitch"
                        checkable: false
                        checked: row.shown
                        focusPolicy: Qt.NoFocus
                        Accessible.ignored: true
                        onClicked: products.setShown(row.productId, !row.shown)
                    }
                }
            }
        }
    }
}
