import QtQuick
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// One register to choose in front of the till: its name and, when known, its depot.
TvPressable {
    id: root

    property string name
    property string depotName

    width: 220
    implicitHeight: card.implicitHeight
    height: implicitHeight
    Accessible.name: name
    activeFocusOnTab: true
    Keys.onReturnPressed: tap()
    Keys.onEnterPressed: tap()
    Keys.onSpacePressed: tap()

    TvCard {
        id: card
        width: root.width
        implicitHeight: column.implicitHeight + 40
        height: implicitHeight
        border.width: root.activeFocus ? 2 : TvThemeX.controls.cardBorderWidth
        border.color: root.activeFocus ? TvThemeX.colors.primary : TvThemeX.controls.cardBorder

        ColumnLayout {
            id: column
            x: 16
            y: 20
            width: card.width - 32
            spacing: 0
            TvIconTile {
                Layout.alignment: Qt.AlignHCenter
                icon: "point_of_sale"
                size: 52
            }
            TvText {
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: root.name
                textStyle: TvThemeX.text.titleSmall
                weight: 700
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Row {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
                visible: root.depotName.length > 0
                spacing: 4
                TvIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "warehouse"
                    size: 16
                    color: TvThemeX.tv.muted
                }
                TvText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, column.width - 20)
                    text: root.depotName
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
