import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The shop's country (for national phone numbers), its currency and the text after amounts.
TvCard {
    id: root
    objectName: "currencySettingsCard"

    property bool flat: false

    color: flat ? "transparent" : TvThemeX.controls.cardColor
    border.width: flat ? 0 : TvThemeX.controls.cardBorderWidth
    implicitHeight: column.implicitHeight + 16

    CurrencySettingsState {
        id: currency
        services: App.services
        interfaceLanguage: L10n.localeCode
    }

    CountrySheet {
        id: countrySheet
        parent: Overlay.overlay
        countries: currency.countries
        onPicked: code => currency.pickCountry(code)
    }

    CurrencyPickerPage {
        id: picker
        parent: Overlay.overlay
        cardState: currency
        onPicked: code => currency.pickCurrency(code)
    }

    ColumnLayout {
        id: column
        width: root.width
        y: 8
        spacing: 0

        ChoiceRow {
            objectName: "countryRow"
            Layout.fillWidth: true
            flag: currency.countryFlag
            title: L10n.countryLabel
            subtitle: L10n.messages.text(currency.countryNameKey)
            onClicked: countrySheet.open()
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            implicitHeight: 1
            color: TvThemeX.colors.outlineVariant
        }
        ChoiceRow {
            objectName: "currencyRow"
            Layout.fillWidth: true
            flag: currency.currencyFlag
            title: L10n.currencyTitle
            subtitle: currency.currencyLine
            onClicked: picker.open()
        }
        TvTextField {
            objectName: "currencySymbolField"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            label: L10n.currencyLabel
            hint: currency.symbolHint
            text: currency.symbolField
            maximumLength: 8
            onEdited: value => currency.setSymbol(value)
            // qmllint disable unqualified
            below: Component {
                TvText {
                    horizontalAlignment: Text.AlignLeft
                    text: L10n.currencyHint + "\n" + currency.example
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                }
            }
            // qmllint enable unqualified
        }
    }
}
