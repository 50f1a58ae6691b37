import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The photo at the top of the Details tab: the picture in a 104 square, or an add-a-photo
// icon, and under it "Add a photo" or "Change photo". It reacts only once the photo folder
// is known.
TvPressable {
    id: root

    property bool known: false
    property url source
    readonly property bool hasPicture: String(source).length > 0
    signal tapped

    objectName: "photoSlot"
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    tapAction: known ? () => root.tapped() : null
    Accessible.name: hasPicture ? L10n.changePhoto : L10n.addPhoto
    activeFocusOnTab: known
    Keys.onReturnPressed: root.tap()
    Keys.onEnterPressed: root.tap()
    Keys.onSpacePressed: root.tap()

    ColumnLayout {
        id: column
        spacing: 6

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 104
            implicitHeight: 104
            radius: 12
            color: TvThemeX.colors.primaryContainer
            border.width: root.activeFocus ? 2 : 0
            border.color: TvThemeX.colors.primary
            clip: true

            Image {
                id: picture
                anchors.fill: parent
                visible: root.hasPicture && status === Image.Ready
                source: root.source
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: 208
                sourceSize.height: 208
                asynchronous: true
                cache: false
            }
            TvIcon {
                anchors.centerIn: parent
                visible: !picture.visible
                name: "add_a_photo"
                size: 32
                color: TvThemeX.colors.primary
            }
        }
        TvText {
            Layout.alignment: Qt.AlignHCenter
            text: root.hasPicture ? L10n.changePhoto : L10n.addPhoto
            textStyle: TvThemeX.text.labelLarge
            color: TvThemeX.colors.primary
        }
    }
}
