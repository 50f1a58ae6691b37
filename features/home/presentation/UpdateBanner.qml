import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The banner above the application while a newer build is available: update now, or close it
// for that build.
Rectangle {
    id: banner
    objectName: "updateBanner"
    required property AppUpdateController controller
    implicitHeight: row.implicitHeight + 12
    color: TvThemeX.colors.primaryContainer

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 12
        TvIcon {
            name: "system_update"
            color: TvThemeX.colors.onPrimaryContainer
        }
        TvText {
            Layout.fillWidth: true
            text: L10n.updateAvailable
            wrapMode: Text.Wrap
            color: TvThemeX.colors.onPrimaryContainer
        }
        Button {
            objectName: "updateNowButton"
            flat: true
            text: L10n.updateNow
            onClicked: banner.controller.openUpdate()
        }
        ToolButton {
            objectName: "updateCloseButton"
            Accessible.role: Accessible.Button
            Accessible.name: L10n.cancel
            contentItem: TvIcon {
                name: "close"
                color: TvThemeX.colors.onPrimaryContainer
            }
            onClicked: banner.controller.dismissBanner()
        }
    }
}

