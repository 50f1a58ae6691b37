import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// A row that opens something: an icon, the title and a chevron; danger colours it red.
ItemDelegate {
    id: root

    property string iconName
    property string title
    property bool danger: false

    implicitHeight: 56
    leftPadding: 16
    rightPadding: 12
    Accessible.name: title
    opacity: enabled ? 1 : 0.5
    background: Rectangle {
        radius: 12
        color: root.hovered || root.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.06) : "transparent"
    }
    contentItem: RowLayout {
        spacing: 14
        TvIcon {
            name: root.iconName
            size: 22
            color: root.danger ? TvThemeX.tv.danger : TvThemeX.colors.primary
        }
        TvText {
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            text: root.title
            textStyle: TvThemeX.text.titleSmall
            weight: 600
            color: root.danger ? TvThemeX.tv.danger : TvThemeX.colors.onSurface
            elide: Text.ElideRight
        }
        TvIcon {
            visible: !root.danger
            name: L10n.rightToLeft ? "chevron_left" : "chevron_right"
            size: 22
            color: TvThemeX.tv.muted
        }
    }
}
