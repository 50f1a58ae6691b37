import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Widgets

// Under each step of the recovery page: the error banner, and the way to the support when no
// code could be sent.
ColumnLayout {
    id: root

    property string text
    property bool showHelp: false

    signal helpRequested
    // A message appeared.
    signal messageShown(Item item)

    spacing: 8

    TvBanner {
        Layout.fillWidth: true
        visible: root.text.length > 0
        tone: TvBannerTone.error
        text: root.text
        onVisibleChanged: {
            if (visible)
                root.messageShown(this)
        }
    }
    AuthLinkButton {
        objectName: "helpButton"
        Layout.alignment: Qt.AlignHCenter
        visible: root.showHelp
        iconName: "chat"
        text: L10n.forgotNeedHelp
        onClicked: root.helpRequested()
    }
}
