import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Printing
import Talvorin.Theme
import Talvorin.Widgets

// The sales receipt: style, logo, paper, the receipt's language, the texts at the top and the
// bottom and the details shown, each saved at once, next to a live preview of a sample sale.
// One column below 760 pixels, two beside each other from 760.
Item {
    id: root
    objectName: "ticketSettingsPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property bool wide: ticket.isWide(width)

    TicketSettingsPageState {
        id: ticket
        services: App.services
        interfaceLanguage: L10n.localeCode
        onNotice: text => TvMessenger.problem(text)
    }

    Rectangle {
        anchors.fill: parent
        color: root.wide ? TvDesk.head : TvThemeX.tv.background
    }

    // The blocks, placed by either layout.
    // qmllint disable unqualified
    Component {
        id: styleBlock
        RowLayout {
            spacing: 12
            TicketStyleCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                ticketStyle: "classic"
                label: L10n.ticketStyleClassic
                selected: ticket.style === "classic"
                tapAction: () => ticket.setStyle("classic")
            }
            TicketStyleCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                ticketStyle: "table"
                label: L10n.ticketStyleTable
                selected: ticket.style === "table"
                tapAction: () => ticket.setStyle("table")
            }
        }
    }
    Component {
        id: logoBlock
        ColumnLayout {
            spacing: 8
            RowLayout {
                spacing: 8
                Button {
                    id: logoButton
                    objectName: "ticketLogoPick"
                    enabled: !ticket.busy
                    implicitHeight: 44
                    leftPadding: 14
                    rightPadding: 16
                    Accessible.name: ticket.hasLogo ? L10n.ticketLogoChange : L10n.ticketLogoAdd
                    onClicked: ticket.pickLogo()
                    background: Rectangle {
                        radius: 10
                        color: "transparent"
                        border.width: 1
                        border.color: TvThemeX.colors.outline
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        Item {
                            implicitWidth: 20
                            implicitHeight: 20
                            TvIcon {
                                anchors.centerIn: parent
                                visible: !ticket.busy
                                name: "image"
                                size: 20
                                color: TvThemeX.colors.primary
                            }
                            TvSpinner {
                                anchors.centerIn: parent
                                visible: ticket.busy
                                width: 18
                                height: 18
                                strokeWidth: 2
                            }
                        }
                        TvText {
                            text: ticket.hasLogo ? L10n.ticketLogoChange : L10n.ticketLogoAdd
                            textStyle: TvThemeX.text.labelLarge
                            weight: 600
                            color: TvThemeX.colors.primary
                        }
                    }
                }
                ToolButton {
                    objectName: "ticketLogoRemove"
                    visible: ticket.hasLogo
                    enabled: !ticket.busy
                    implicitWidth: 44
                    implicitHeight: 44
                    ToolTip.visible: hovered
                    ToolTip.text: L10n.delete_
                    Accessible.name: L10n.delete_
                    onClicked: ticket.removeLogo()
                    contentItem: TvIcon {
                        name: "delete"
                        size: 22
                        color: TvThemeX.tv.danger
                    }
                }
            }
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: L10n.ticketLogoHint
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
        }
    }
    Component {
        id: paperBlock
        ChoiceChips {
            namePrefix: "ticketPaper_"
            options: [{ "value": 58, "label": "58 mm" }, { "value": 80, "label": "80 mm" }]
            current: ticket.paperMm
            onChosen: value => ticket.setPaperMm(value)
        }
    }
    Component {
        id: languageBlock
        ColumnLayout {
            spacing: 6
            ComboBox {
                id: languageBox
                objectName: "ticketLanguage"
                Layout.fillWidth: true
                implicitHeight: 48
                model: ticket.languages
                valueRole: "code"
                currentIndex: {
                    for (let i = 0; i < ticket.languages.length; ++i)
                        if (ticket.languages[i].code === ticket.language)
                            return i
                    return 0
                }
                displayText: currentIndex > 0 ? ticket.languages[currentIndex].label : L10n.ticketLanguageApp
                font: TvThemeX.text.bodyLarge.font
                Accessible.name: L10n.ticketLanguage
                background: Rectangle {
                    radius: 8
                    color: TvThemeX.controls.inputFill
                    border.width: languageBox.activeFocus ? 1.5 : TvThemeX.controls.inputBorderWidth
                    border.color: languageBox.activeFocus ? TvThemeX.colors.primary : TvThemeX.controls.inputBorder
                }
                contentItem: TvText {
                    leftPadding: languageBox.mirrored ? languageBox.indicator.width + 8 : 16
                    rightPadding: languageBox.mirrored ? 16 : languageBox.indicator.width + 8
                    text: languageBox.displayText
                    textStyle: TvThemeX.text.bodyLarge
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                delegate: ItemDelegate {
                    id: languageRow
                    required property var modelData
                    required property int index
                    width: languageBox.width
                    highlighted: languageBox.highlightedIndex === index
                    contentItem: TvText {
                        horizontalAlignment: Text.AlignLeft
                        text: languageRow.index === 0 ? L10n.ticketLanguageApp : languageRow.modelData.label
                        textStyle: TvThemeX.text.bodyLarge
                    }
                }
                onActivated: index => ticket.setLanguage(ticket.languages[index].code)
            }
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: L10n.ticketLanguageHint
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
        }
    }
    Component {
        id: textsBlock
        ColumnLayout {
            spacing: 16
            TicketTextArea {
                objectName: "ticketHeader"
                Layout.fillWidth: true
                label: L10n.ticketHeader
                hint: L10n.ticketHeaderHint
                value: ticket.headerField
                onEdited: text => ticket.setHeaderField(text)
            }
            TicketTextArea {
                objectName: "ticketFooter"
                Layout.fillWidth: true
                label: L10n.ticketFooter
                hint: L10n.ticketFooterHint
                value: ticket.footerField
                onEdited: text => ticket.setFooterField(text)
            }
        }
    }
    Component {
        id: switchesBlock
        ColumnLayout {
            spacing: 0
            Repeater {
                model: [{ "key": "showStoreName", "label": L10n.ticketShowStore }, { "key": "showNumber", "label": L10n.ticketShowNumber }, { "key": "showDate", "label": L10n.ticketShowDate }, { "key": "showSeller", "label": L10n.ticketShowSeller }, { "key": "showCustomer", "label": L10n.customerSwitch }, { "key": "showUnitPrice", "label": L10n.ticketShowUnitPrice }, { "key": "showPayments", "label": L10n.ticketShowPayments }, { "key": "showBarcode", "label": L10n.ticketBarcode }]
                SettingSwitchRow {
                    required property var modelData
                    objectName: "ticket_" + modelData.key
                    Layout.fillWidth: true
                    implicitHeight: 48
                    title: modelData.label
                    on: ticket.shows[modelData.key] === true
                    onSwitched: on => ticket.setShow(modelData.key, on)
                }
            }
        }
    }
    Component {
        id: barcodeHint
        TvText {
            horizontalAlignment: Text.AlignLeft
            text: L10n.ticketBarcodeHint
            textStyle: TvThemeX.text.bodySmall
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
        }
    }
    Component {
        id: previewBlock
        PrintablePreview {
            objectName: "ticketPreview"
            view: ticket.preview
            width: implicitWidth
            height: implicitHeight
        }
    }
    // qmllint enable unqualified

    // Narrow: one column.
    Flickable {
        id: narrow
        visible: !root.wide
        anchors.fill: parent
        contentWidth: width
        contentHeight: narrowColumn.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: narrowColumn
            width: narrow.width - 32
            x: 16
            y: 16
            spacing: 0

            PageHeader {
                Layout.fillWidth: true
                title: L10n.ticketSettingsTitle
            }
            TvSectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: L10n.ticketPreview
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: previewScroll.height + 32
                radius: 12
                color: TvThemeX.colors.primaryContainer
                Flickable {
                    id: previewScroll
                    x: 16
                    y: 16
                    width: parent.width - 32
                    height: Math.min(narrowPreview.height, 560)
                    contentWidth: narrowPreview.width
                    contentHeight: narrowPreview.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    Loader {
                        id: narrowPreview
                        active: !root.wide
                        x: Math.max(0, (previewScroll.width - width) / 2)
                        sourceComponent: previewBlock
                    }
                }
            }
            TvSectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 24
                text: L10n.ticketStyle
            }
            Loader {
                Layout.fillWidth: true
                Layout.topMargin: 8
                active: !root.wide
                sourceComponent: styleBlock
            }
            TvSectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 24
                visible: ticket.canHaveLogo
                text: L10n.logoTitle
            }
            Loader {
                Layout.fillWidth: true
                Layout.topMargin: 8
                active: !root.wide && ticket.canHaveLogo
                visible: active
                sourceComponent: logoBlock
            }
            TvSectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 24
                text: L10n.printerPaper
            }
            Loader {
                Layout.fillWidth: true
                Layout.topMargin: 8
                active: !root.wide
                sourceComponent: paperBlock
            }
            TvSectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 24
                text: L10n.ticketLanguage
            }
            Loader {
                Layout.fillWidth: true
                Layout.topMargin: 8
                active: !root.wide
                sourceComponent: languageBlock
            }
            Loader {
                Layout.fillWidth: true
                Layout.topMargin: 24
                active: !root.wide
                sourceComponent: textsBlock
            }
            TvSectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 24
                text: L10n.ticketShows
            }
            TvCard {
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: narrowSwitches.implicitHeight
                Loader {
                    id: narrowSwitches
                    width: parent.width
                    active: !root.wide
                    sourceComponent: switchesBlock
                }
            }
            Loader {
                Layout.fillWidth: true
                Layout.topMargin: 8
                active: !root.wide
                sourceComponent: barcodeHint
            }
        }
    }

    // Wide: the settings in panels beside the preview.
    ColumnLayout {
        visible: root.wide
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 72
            color: TvDesk.surface
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: TvDesk.line
            }
            PageHeader {
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                width: parent.width - 32
                title: L10n.ticketSettingsTitle
            }
        }

        RowLayout {
            id: wideRow
            Layout.fillHeight: true
            Layout.maximumWidth: 1080
            Layout.preferredWidth: 1080
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: 16
            spacing: 16

            Flickable {
                id: wideLeft
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 6
                contentWidth: width
                contentHeight: leftColumn.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ColumnLayout {
                    id: leftColumn
                    width: wideLeft.width
                    spacing: 16
                    TvDeskPanel {
                        Layout.fillWidth: true
                        title: L10n.ticketSetup
                        icon: "tune"
                        ColumnLayout {
                            width: parent.width
                            spacing: 8
                            TvText {
                                horizontalAlignment: Text.AlignLeft
                                text: L10n.ticketStyle
                                textStyle: TvThemeX.text.labelLarge
                                color: TvThemeX.tv.muted
                            }
                            Loader {
                                Layout.fillWidth: true
                                active: root.wide
                                sourceComponent: styleBlock
                            }
                            TvText {
                                horizontalAlignment: Text.AlignLeft
                                Layout.topMargin: 8
                                text: L10n.printerPaper
                                textStyle: TvThemeX.text.labelLarge
                                color: TvThemeX.tv.muted
                            }
                            Loader {
                                Layout.fillWidth: true
                                active: root.wide
                                sourceComponent: paperBlock
                            }
                            TvText {
                                horizontalAlignment: Text.AlignLeft
                                Layout.topMargin: 8
                                text: L10n.ticketLanguage
                                textStyle: TvThemeX.text.labelLarge
                                color: TvThemeX.tv.muted
                            }
                            Loader {
                                Layout.fillWidth: true
                                active: root.wide
                                sourceComponent: languageBlock
                            }
                            Loader {
                                Layout.fillWidth: true
                                Layout.topMargin: 12
                                active: root.wide
                                sourceComponent: textsBlock
                            }
                        }
                    }
                    TvDeskPanel {
                        Layout.fillWidth: true
                        visible: ticket.canHaveLogo
                        title: L10n.logoTitle
                        icon: "image"
                        Loader {
                            width: parent.width
                            active: root.wide && ticket.canHaveLogo
                            sourceComponent: logoBlock
                        }
                    }
                    TvDeskPanel {
                        Layout.fillWidth: true
                        title: L10n.ticketShows
                        icon: "checklist"
                        ColumnLayout {
                            width: parent.width
                            spacing: 8
                            Loader {
                                Layout.fillWidth: true
                                active: root.wide
                                sourceComponent: switchesBlock
                            }
                            Loader {
                                Layout.fillWidth: true
                                active: root.wide
                                sourceComponent: barcodeHint
                            }
                        }
                    }
                }
            }

            TvDeskPanel {
                id: previewPanel
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 4
                Layout.alignment: Qt.AlignTop
                title: L10n.ticketPreview
                icon: "receipt_long"
                // qmllint disable unqualified
                trailing: Component {
                    TvText {
                        text: ticket.paperMm === 58 ? "58 mm" : "80 mm"
                        textStyle: TvThemeX.text.labelLarge
                        color: TvThemeX.tv.muted
                    }
                }
                // qmllint enable unqualified
                Rectangle {
                    id: previewBox
                    width: parent.width
                    height: previewPanel.height - 80
                    radius: 8
                    color: TvDesk.head
                    clip: true
                    Loader {
                        id: widePreview
                        active: root.wide
                        sourceComponent: previewBlock
                        // Scaled down to fit, never up.
                        readonly property real fit: Math.min(1, (previewBox.width - 24) / Math.max(1, implicitWidth), (previewBox.height - 24) / Math.max(1, implicitHeight))
                        scale: fit
                        transformOrigin: Item.Top
                        x: (previewBox.width - width) / 2
                        y: 12
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -1
                            color: "transparent"
                            border.width: 1
                            border.color: TvDesk.line
                        }
                    }
                }
            }
        }
    }
}
