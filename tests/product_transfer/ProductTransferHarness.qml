import QtQuick
import QtQuick.Controls
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// A desk-sized window with the product CSV menu in a toolbar, for the pictures of its dialogs.
ApplicationWindow {
    id: window

    required property ProductTransferMenuState menuState
    required property string language

    width: 1366
    height: 820
    visible: true
    color: TvThemeX.tv.background
    Component.onCompleted: {
        TvThemeX.language = window.language
        TvMotion.reduced = true
    }

    header: ToolBar {
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            ProductTransferMenu {
                objectName: "productTransferMenu"
                state: window.menuState
            }
        }
    }

    TvThemeScope {
        anchors.fill: parent
    }

    TvNoticeOverlay {}
}
