import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// qmllint disable deferred-property-id

// A choice or filter chip without a check mark: filled in the primary container colour while on.
AbstractButton {
    id: root

    property string label
    property string iconName
    property bool on: false

    implicitHeight: 36
    implicitWidth: row.implicitWidth + 28
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: on
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 8
        color: root.on ? TvThemeX.colors.primaryContainer : "transparent"
        border.width: 1
        border.color: root.on ? TvThemeX.colors.primaryContainer : TvThemeX.tv.line
        opacity: root.down ? 0.8 : 1
    }
    contentItem: Item {
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 6
            LayoutMirroring.enabled: L10n.rightToLeft
            TvIcon {
                visible: root.iconName.length > 0
                name: root.iconName
                size: 18
                color: TvThemeX.colors.primary
            }
            TvText {
                text: root.label
                textStyle: TvThemeX.text.labelLarge
                color: root.on ? TvThemeX.colors.onPrimaryContainer : TvThemeX.colors.onSurfaceVariant
                maximumLineCount: 1
            }
        }
    }
}
