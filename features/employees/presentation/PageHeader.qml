import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The top row of a settings page: back (when there is somewhere to go back to) and the title.
RowLayout {
    id: root

    property string title

    spacing: 4

    ToolButton {
        objectName: "pageBack"
        visible: App.router.canPop()
        implicitWidth: 48
        implicitHeight: 48
        ToolTip.visible: hovered
        ToolTip.text: L10n.back
        Accessible.name: L10n.back
        onClicked: App.router.pop()
        contentItem: TvIcon {
            // The arrow points where the reading comes from.
            name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
            size: 24
            color: TvThemeX.colors.onSurface
        }
    }
    TvText {
        horizontalAlignment: Text.AlignLeft
        Layout.fillWidth: true
        text: root.title
        textStyle: TvThemeX.text.headlineSmall
        weight: 700
        elide: Text.ElideRight
    }
}
