import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The twenty countries; a tap picks one and closes.
TvFieldDialog {
    id: root
    objectName: "countrySheet"

    property var countries: []
    signal picked(string code)

    title: L10n.countryLabel
    maxWidth: 460
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // qmllint disable unqualified
    contentComponent: Component {
        ListView {
            implicitHeight: Math.min(contentHeight, 420)
            clip: true
            model: root.countries
            delegate: ItemDelegate {
                id: row
                required property var modelData
                width: ListView.view.width
                implicitHeight: 52
                highlighted: row.modelData.selected
                onClicked: {
                    root.close()
                    root.picked(row.modelData.code)
                }
                contentItem: RowLayout {
                    spacing: 12
                    Text {
                        text: row.modelData.flag
                        font.pixelSize: 26
                    }
                    TvText {
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        text: L10n.messages.text(row.modelData.nameKey)
                        textStyle: TvThemeX.text.bodyLarge
                        weight: row.modelData.selected ? 700 : 400
                        elide: Text.ElideRight
                    }
                    TvText {
                        text: "+" + row.modelData.code
                        textStyle: TvThemeX.text.bodyMedium
                        color: TvThemeX.tv.muted
                        LayoutMirroring.enabled: false
                    }
                }
            }
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        label: L10n.cancel
        onClicked: root.close()
    }
}
