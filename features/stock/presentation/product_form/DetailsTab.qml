import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The Details tab: the photo, then the name and category, the codes, the prices with the tax
// controls, and the unit and stock settings.
FormTabPage {
    id: root

    required property ProductFormPageState form
    // The page opens the photo menu, the new-category dialog, the camera scanner and the label
    // sheet.
    signal photoRequested()
    signal newCategoryRequested()
    signal scanRequested()
    signal printRequested()
    property bool compact: false

    error: root.form.pageError

    function amountOnly(previous, next) {
        return /^[0-9.,]*$/.test(next) ? next : previous
    }

    PhotoSlot {
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: 16
        known: root.form.photoStoreKnown
        source: root.form.photoUrl
        onTapped: root.photoRequested()
    }

    FormSection {
        TvTextField {
            objectName: "productName"
            Layout.fillWidth: true
            label: L10n.productName
            hint: L10n.productNameHint
            text: root.form.name
            textCapitalization: "sentences"
            textInputAction: "next"
            validator: text => root.form.fieldError("name", text)
            onEdited: text => root.form.name = text
        }
        FormComboBox {
            objectName: "productCategory"
            label: L10n.category
            value: root.form.categoryId
            entries: {
                const list = [{ "value": "", "text": L10n.noCategory }]
                for (const c of root.form.categories)
                    list.push({ "value": c.id, "text": c.name })
                list.push({ "value": "__new__", "text": L10n.newCategory, "icon": "add" })
                return list
            }
            // "__new__" makes a category; the drop-down shows the stored one meanwhile.
            onChosen: value => {
                if (value === "__new__")
                    root.newCategoryRequested()
                else
                    root.form.categoryId = value
            }
        }
    }

    FormSection {
        FieldPair {
            compact: root.compact
            TvTextField {
                objectName: "productBarcode"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                label: L10n.barcode
                hint: L10n.barcodeHint
                icon: "qr_code"
                textDirection: "ltr"
                textCapitalization: "none"
                text: root.form.barcode
                onEdited: text => root.form.barcode = text
                // qmllint disable unqualified
                suffix: Component {
                    Row {
                        ToolButton {
                            objectName: "generateBarcode"
                            implicitWidth: 40
                            implicitHeight: 40
                            ToolTip.visible: hovered
                            ToolTip.text: L10n.generateBarcode
                            Accessible.name: L10n.generateBarcode
                            onClicked: root.form.generateBarcode()
                            contentItem: TvIcon {
                                name: "auto_awesome"
                                size: 20
                                color: TvThemeX.colors.primary
                            }
                        }
                        ToolButton {
                            objectName: "scanBarcode"
                            implicitWidth: 40
                            implicitHeight: 40
                            ToolTip.visible: hovered
                            ToolTip.text: L10n.scanBarcode
                            Accessible.name: L10n.scanBarcode
                            onClicked: root.scanRequested()
                            contentItem: TvIcon {
                                name: "qr_code_scanner"
                                size: 20
                                color: TvThemeX.colors.primary
                            }
                        }
                    }
                }
                // qmllint enable unqualified
            }
            TvTextField {
                objectName: "productSku"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                label: L10n.sku + " (" + L10n.optional + ")"
                icon: "sell"
                textDirection: "ltr"
                textCapitalization: "none"
                text: root.form.sku
                onEdited: text => root.form.sku = text
            }
        }
        TvBanner {
            Layout.fillWidth: true
            Layout.topMargin: -4
            visible: root.form.barcodeError.length > 0
            text: root.form.barcodeError
            tone: TvBannerTone.error
        }
        TextActionButton {
            objectName: "printLabels"
            Layout.alignment: Qt.AlignLeft
            label: L10n.printLabels
            iconName: "qr_code_2"
            onClicked: root.printRequested()
        }
    }

    FormSection {
        FieldPair {
            compact: root.compact
            TvTextField {
                objectName: "productSalePrice"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                label: L10n.salePriceLabel + (root.form.taxesEnabled ? " " + (root.form.includesTax ? L10n.ttc : L10n.ht) : "")
                hint: "0,00"
                keyboardType: "decimal"
                textDirection: "ltr"
                inputFormatter: root.amountOnly
                text: root.form.salePrice
                validator: text => root.form.fieldError("salePrice", text)
                onEdited: text => root.form.salePrice = text
                // qmllint disable unqualified
                suffix: Component {
                    FieldSuffix {
                        text: root.form.symbol
                    }
                }
                // qmllint enable unqualified
            }
            TvTextField {
                objectName: "productPurchasePrice"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                label: L10n.purchasePriceLabel + (root.form.taxesEnabled ? " " + L10n.ht : "") + " (" + L10n.optional + ")"
                hint: "0,00"
                keyboardType: "decimal"
                textDirection: "ltr"
                inputFormatter: root.amountOnly
                text: root.form.purchasePrice
                validator: text => root.form.fieldError("purchasePrice", text)
                onEdited: text => root.form.purchasePrice = text
                // qmllint disable unqualified
                suffix: Component {
                    FieldSuffix {
                        text: root.form.symbol
                    }
                }
                // qmllint enable unqualified
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: root.form.taxesEnabled
            spacing: 12
            Flow {
                Layout.fillWidth: true
                spacing: 8
                ChoiceChip {
                    objectName: "priceTtc"
                    label: L10n.priceTtc
                    selected: root.form.includesTax
                    onClicked: root.form.includesTax = true
                }
                ChoiceChip {
                    objectName: "priceHt"
                    label: L10n.priceHt
                    selected: !root.form.includesTax
                    onClicked: root.form.includesTax = false
                }
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: L10n.vatRate
                textStyle: TvThemeX.text.labelLarge
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                // qmllint disable unqualified
                Repeater {
                    model: root.form.rateChips
                    ChoiceChip {
                        required property var modelData
                        objectName: "rateChip"
                        label: modelData.label
                        selected: modelData.selected
                        LayoutMirroring.enabled: false
                        onClicked: root.form.chooseRate(modelData.rate)
                    }
                }
                // qmllint enable unqualified
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                readonly property var split: root.form.breakdown
                visible: split["net"] !== undefined
                text: visible ? L10n.messages.taxBreakdown(split["net"], split["tax"], split["gross"]) : ""
                textStyle: TvThemeX.text.bodyMedium
                weight: 700
                wrapMode: Text.Wrap
            }
        }
    }

    FormSection {
        FormComboBox {
            objectName: "productUnit"
            label: L10n.unit
            value: root.form.unit
            entries: {
                const list = []
                for (const u of root.form.units)
                    list.push({ "value": u, "text": L10n.messages.text(StockLook.unitLabelKey(u)) })
                return list
            }
            onChosen: value => root.form.unit = value
        }
        SwitchRow {
            objectName: "trackStock"
            title: L10n.trackStock
            subtitle: root.form.isPack ? L10n.packNoStock : L10n.trackStockHelp
            isOn: root.form.trackStock && !root.form.isPack
            enabled: !root.form.isPack
            onFlipped: checked => root.form.trackStock = checked
        }
        FieldPair {
            compact: root.compact
            visible: root.form.showsStockRows
            TvTextField {
                objectName: "productMinStock"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                label: L10n.minStock
                hint: "0"
                keyboardType: "decimal"
                textDirection: "ltr"
                inputFormatter: root.amountOnly
                text: root.form.minStock
                validator: text => root.form.showsStockRows ? root.form.fieldError("minStock", text) : ""
                onEdited: text => root.form.minStock = text
                suffix: root.form.unitSuffix.length > 0 ? minSuffix : null
                // qmllint disable unqualified
                Component {
                    id: minSuffix
                    FieldSuffix {
                        text: root.form.unitSuffix
                    }
                }
                // qmllint enable unqualified
                below: Component {
                    TvText {
                        topPadding: 4
                        leftPadding: 12
                        rightPadding: 12
                        horizontalAlignment: Text.AlignLeft
                        text: L10n.minStockHelp
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.muted
                        wrapMode: Text.Wrap
                    }
                }
            }
            TvTextField {
                objectName: "productOpeningStock"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                visible: root.form.showsOpeningStock
                label: L10n.initialStock + " (" + L10n.optional + ")"
                hint: "0"
                keyboardType: "decimal"
                textDirection: "ltr"
                inputFormatter: root.amountOnly
                text: root.form.openingStock
                validator: text => root.form.showsOpeningStock ? root.form.fieldError("openingStock", text) : ""
                onEdited: text => root.form.openingStock = text
                suffix: root.form.unitSuffix.length > 0 ? openingSuffix : null
                // qmllint disable unqualified
                Component {
                    id: openingSuffix
                    FieldSuffix {
                        text: root.form.unitSuffix
                    }
                }
                // qmllint enable unqualified
                below: Component {
                    TvText {
                        topPadding: 4
                        leftPadding: 12
                        rightPadding: 12
                        horizontalAlignment: Text.AlignLeft
                        text: L10n.initialStockHelp
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.muted
                        wrapMode: Text.Wrap
                    }
                }
            }
            // The right half stays empty when there is no opening stock.
            Item {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                visible: !root.form.showsOpeningStock && !root.compact
            }
        }
        FormComboBox {
            objectName: "productDepot"
            visible: root.form.showsDepotPicker
            label: L10n.depot
            value: root.form.depotId
            entries: {
                const list = []
                for (const d of root.form.depots)
                    list.push({ "value": d.id, "text": d.name })
                return list
            }
            onChosen: value => root.form.depotId = value
        }
    }
}
