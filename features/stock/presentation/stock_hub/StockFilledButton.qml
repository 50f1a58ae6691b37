import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// qmllint disable deferred-property-id

// A filled button with an icon and a text; danger paints it in the danger colour.
AbstractButton {
    id: root

    property string iconName
    property string label
    property bool danger: false
    readonly property color ink: root.danger ? "white" : TvThemeX.colors.onPrimary

    implicitHeight: 44
    implicitWidth: row.implicitWidth + 36
    Accessible.name: label
    opacity: enabled ? 1 : 0.5
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 10
        color: root.danger ? TvThemeX.tv.danger : TvThemeX.colors.primary
        opacity: root.down ? 0.85 : 1
    }
    contentItem: Item {
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 8
            LayoutMirroring.enabled: L10n.rightToLeft
            TvIcon {
                visible: root.iconName.length > 0
                name: root.iconName
                size: 20
                color: root.ink
            }
            TvText {
                text: root.label
                textStyle: TvThemeX.text.labelLarge
                weight: 600
                color: root.ink
                maximumLineCount: 1
            }
        }
    }
}
