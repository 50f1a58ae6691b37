import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// qmllint disable deferred-property-id

// An extended floating button: an icon and a text on the primary colour, raised.
AbstractButton {
    id: root

    property string iconName
    property string label

    implicitHeight: 56
    implicitWidth: row.implicitWidth + 40
    Accessible.name: label
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Item {
        TvShadow {
            anchors.fill: face
        }
        Rectangle {
            id: face
            anchors.fill: parent
            radius: 16
            color: TvThemeX.colors.primary
            opacity: root.down ? 0.85 : 1
        }
    }
    contentItem: Item {
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 10
            LayoutMirroring.enabled: L10n.rightToLeft
            TvIcon {
                name: root.iconName
                size: 22
                color: TvThemeX.colors.onPrimary
            }
            TvText {
                text: root.label
                textStyle: TvThemeX.text.labelLarge
                weight: 600
                color: TvThemeX.colors.onPrimary
                maximumLineCount: 1
            }
        }
    }
}
