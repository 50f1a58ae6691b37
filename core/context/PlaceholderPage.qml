import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme

// A page whose screen is not built yet: its name and where it was reached.
Item {
    id: page

    property string page
    property string path
    property var arguments: ({})

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 8

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: page.page
            font: TvThemeX.text.headlineSmall.font
            color: TvThemeX.colors.onSurface
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: page.path
            textFormat: Text.PlainText
            color: TvThemeX.tv.muted
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: L10n.pagePlaceholder
            color: TvThemeX.tv.faint
        }
    }
}
