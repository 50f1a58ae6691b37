pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The actions button of a depot: "Rename" always; "Set as default" and, in the danger colour,
// "Delete warehouse" only on a depot that is not the default one while they are offered.
ToolButton {
    id: root

    // {id, name, menu} of the depot.
    property var depot: ({})
    signal chosen(string entry)

    objectName: "depotMenu"
    implicitWidth: 44
    implicitHeight: 44
    ToolTip.visible: hovered
    ToolTip.text: L10n.deskActions
    Accessible.name: L10n.deskActions
    onClicked: menu.open()
    contentItem: TvIcon {
        name: "more_vert"
        size: 22
        color: TvThemeX.tv.muted
    }

    Menu {
        id: menu
        y: root.height
        x: L10n.rightToLeft ? 0 : root.width - width
        Repeater {
            model: root.depot.menu || []
            MenuItem {
                id: entry
                required property string modelData
                readonly property bool danger: modelData === "remove"
                objectName: "depotMenu_" + modelData
                LayoutMirroring.enabled: L10n.rightToLeft
                LayoutMirroring.childrenInherit: true
                implicitHeight: 48
                text: modelData === "rename" ? L10n.depotRename : modelData === "setDefault" ? L10n.depotSetDefault : L10n.depotRemove
                onTriggered: root.chosen(entry.modelData)
                contentItem: TvText {
                    text: entry.text
                    textStyle: TvThemeX.text.bodyLarge
                    color: entry.danger ? TvThemeX.tv.danger : TvThemeX.colors.onSurface
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    maximumLineCount: 1
                }
            }
        }
    }
}
