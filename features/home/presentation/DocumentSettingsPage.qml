import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// "/settings/documents": the shop's details on A4 and A5 documents and the paper they start on.
// Every keystroke is saved; there is no save button.
Item {
    id: root
    objectName: "documentSettingsPage"

    property string page
    property string path
    property var arguments: ({})

    DocumentSettingsPageState {
        id: docs
        services: App.services
        language: L10n.localeCode
    }

    // A labelled field over one stored text. It starts from the stored value, and starts over
    // from it when that value turns empty or stops being empty (a value that arrives after the
    // page opened, a field erased), so typing keeps its cursor.
    component DocField: ColumnLayout {
        id: field
        property DocumentSettingsPageState pageState
        property string key
        property string label
        property string hint
        property int lines: 1
        property bool leftToRight: false
        property string keyboard: "text"
        readonly property string stored: pageState && pageState.values[key] !== undefined ? pageState.values[key] : ""
        readonly property bool storedEmpty: stored.length === 0

        spacing: 6
        Layout.fillWidth: true
        Layout.bottomMargin: 12

        function reset() {
            if (area.text !== field.stored)
                area.text = field.stored
        }
        onStoredEmptyChanged: reset()
        Component.onCompleted: reset()

        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            text: field.label
            textStyle: TvThemeX.text.labelLarge
            weight: 600
            color: TvThemeX.tv.muted
        }
        TextArea {
            id: area
            objectName: "docField_" + field.key
            Layout.fillWidth: true
            // One line at least, at most the field's lines; Enter makes a new line only where there
            // are several.
            implicitHeight: Math.min(field.lines, Math.max(1, lineCount)) * (font.pixelSize * 1.45) + topPadding + bottomPadding
            placeholderText: field.hint
            wrapMode: field.lines > 1 ? TextEdit.Wrap : TextEdit.NoWrap
            font: TvThemeX.text.bodyLarge.font
            textFormat: TextEdit.PlainText
            topPadding: 12
            bottomPadding: 12
            leftPadding: 14
            rightPadding: 14
            inputMethodHints: field.keyboard === "phone" ? Qt.ImhDialableCharactersOnly : field.keyboard === "email" ? Qt.ImhEmailCharactersOnly : Qt.ImhNone
            LayoutMirroring.enabled: field.leftToRight ? false : L10n.rightToLeft
            horizontalAlignment: TextEdit.AlignLeft
            Accessible.name: field.label
            KeyNavigation.priority: KeyNavigation.BeforeItem
            Keys.onTabPressed: event => {
                area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                event.accepted = true
            }
            Keys.onReturnPressed: event => {
                event.accepted = field.lines <= 1 || lineCount >= field.lines
            }
            Keys.onEnterPressed: event => {
                event.accepted = field.lines <= 1 || lineCount >= field.lines
            }
            onTextChanged: {
                if (activeFocus && text !== field.stored)
                    field.pageState.setField(field.key, text)
            }
            background: Rectangle {
                radius: 8
                color: TvThemeX.controls.inputFill
                border.width: area.activeFocus ? 1.5 : TvThemeX.controls.inputBorderWidth
                border.color: area.activeFocus ? TvThemeX.colors.primary : TvThemeX.controls.inputBorder
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(640, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 0

            PageHeader {
                Layout.fillWidth: true
                Layout.bottomMargin: 16
                title: L10n.docSettingsTitle
            }
            DocField {
                pageState: docs
                key: "address"
                label: L10n.docAddress
                lines: 2
            }
            DocField {
                pageState: docs
                key: "phone"
                label: L10n.phoneLabel
                keyboard: "phone"
                leftToRight: true
            }
            DocField {
                pageState: docs
                key: "email"
                label: L10n.docEmail
                keyboard: "email"
                leftToRight: true
            }
            DocField {
                pageState: docs
                key: "ice"
                label: "ICE"
                leftToRight: true
            }
            DocField {
                pageState: docs
                key: "rc"
                label: L10n.docRc
                leftToRight: true
            }
            DocField {
                pageState: docs
                key: "taxId"
                label: L10n.docTaxId
                leftToRight: true
            }
            DocField {
                pageState: docs
                key: "footer"
                label: L10n.docFooter
                hint: L10n.docFooterHint
                lines: 3
            }
            TvSectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: L10n.docPaper
            }
            TvSegmentedChoice {
                Layout.topMargin: 8
                Layout.preferredWidth: 240
                namePrefix: "docPaper_"
                options: [{ "value": false, "label": "A4" }, { "value": true, "label": "A5" }]
                current: docs.paperA5
                onChosen: value => docs.setPaperA5(value)
            }
        }
    }
}
