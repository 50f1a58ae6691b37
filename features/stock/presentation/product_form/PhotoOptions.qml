import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The photo menu's body: the camera, the gallery and, while there is a photo, its removal.
// Closes its popup with "camera", "gallery" or "remove".
ColumnLayout {
    id: root

    property bool hasPhoto: false

    spacing: 0
    implicitWidth: 360

    Repeater {
        model: {
            const entries = [
                { "value": "camera", "icon": "photo_camera", "text": L10n.takePhoto, "danger": false },
                { "value": "gallery", "icon": "photo_library", "text": L10n.chooseFromGallery, "danger": false }
            ]
            if (root.hasPhoto)
                entries.push({ "value": "remove", "icon": "delete", "text": L10n.removePhoto, "danger": true })
            return entries
        }
        ItemDelegate {
            id: entry
            required property var modelData
            objectName: "photoOption_" + modelData.value
            Layout.fillWidth: true
            implicitHeight: 56
            leftPadding: 24
            rightPadding: 24
            Accessible.name: modelData.text
            // qmllint disable unqualified
            onClicked: TvPopups.closePopup(root, modelData.value)
            // qmllint enable unqualified
            contentItem: RowLayout {
                spacing: 16
                TvIcon {
                    name: entry.modelData.icon
                    size: 24
                    color: entry.modelData.danger ? TvThemeX.tv.danger : TvThemeX.colors.onSurfaceVariant
                }
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: entry.modelData.text
                    textStyle: TvThemeX.text.bodyLarge
                    color: entry.modelData.danger ? TvThemeX.tv.danger : TvThemeX.colors.onSurface
                }
            }
        }
    }
    Item {
        implicitHeight: 12
    }
}
