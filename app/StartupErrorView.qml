import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme

// Shown when the database could not be opened: what went wrong and where the log is.
// Closing it ends the run.
Item {
    id: view

    required property string error
    required property string crashLogPath

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 16

        Label {
            Layout.fillWidth: true
            text: L10n.startupFailedTitle
            font: TvThemeX.text.titleLarge.font
            color: TvThemeX.colors.onSurface
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: view.error
            textFormat: Text.PlainText
            color: TvThemeX.tv.danger
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            visible: view.crashLogPath.length > 0
            text: L10n.messages.startupFailedLog(view.crashLogPath)
            textFormat: Text.PlainText
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
        }
        Button {
            Layout.alignment: Qt.AlignRight
            text: L10n.close
            onClicked: view.Window.window.close()
        }
    }
}
