import QtQuick
import QtQuick.Controls
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// A desk-sized window holding the till page, as a cashier sees it.
ApplicationWindow {
    id: window

    required property string language

    width: 1366
    height: 820
    visible: true
    color: TvThemeX.tv.background
    Component.onCompleted: {
        TvThemeX.language = window.language
        TvMotion.reduced = true
    }

    TvThemeScope {
        anchors.fill: parent
        PosPage {
            anchors.fill: parent
        }
    }
}
