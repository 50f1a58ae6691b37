import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// In place of the whole application while this build may no longer be used: no way back until
// an answer without "required" arrives.
Rectangle {
    id: page
    objectName: "updateRequiredPage"

    required property AppUpdateController controller

    color: TvThemeX.colors.surface
    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: column
            width: Math.min(420, parent.width - 48)
            x: (parent.width - width) / 2
            y: Math.max(24, (parent.height - implicitHeight) / 2)
            spacing: 16
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 88
                height: 88
                radius: 44
                color: TvThemeX.colors.primaryContainer
                TvIcon {
                    anchors.centerIn: parent
                    name: "system_update"
                    size: 44
                    color: TvThemeX.colors.onPrimaryContainer
                }
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: L10n.updateRequiredTitle
                textStyle: TvThemeX.text.headlineSmall
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: L10n.updateRequiredBody
                color: TvThemeX.colors.onSurfaceVariant
            }
            TvPrimaryButton {
                objectName: "updateRequiredNow"
                Layout.fillWidth: true
                label: L10n.updateNow
                trailingIcon: "download"
                pressAction: page.controller && page.controller.hasLink
                             ? function() { page.controller.openUpdate() } : null
            }
            Button {
                objectName: "updateCheckAgain"
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: L10n.updateCheckAgain
                onClicked: page.controller.checkAgain()
            }
        }
    }
}
