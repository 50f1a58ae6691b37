import QtQuick
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// What a list shows when it has nothing: an icon in a square, a title, a body, an action.
Item {
    id: root

    property string icon
    property string title
    property string body
    property Component action: null
    property bool compact: false

    implicitWidth: Math.min(424, column.implicitWidth + 64)
    implicitHeight: column.implicitHeight + (compact ? 64 : 96)

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.compact ? 32 : 48
        width: Math.min(implicitWidth, root.width - 64)
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: root.compact ? 56 : 72
            implicitHeight: implicitWidth
            radius: 12
            color: TvThemeX.colors.primaryContainer
            TvIcon {
                anchors.centerIn: parent
                name: root.icon
                size: root.compact ? 28 : 34
                color: TvThemeX.colors.primary
            }
        }
        TvText {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            Layout.maximumWidth: root.width - 64
            text: root.title
            textStyle: TvThemeX.text.titleMedium
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        TvText {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Layout.maximumWidth: Math.min(360, root.width - 64)
            visible: root.body.length > 0
            text: root.body
            textStyle: TvThemeX.text.bodyMedium
            color: TvThemeX.tv.muted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Loader {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            visible: root.action !== null
            sourceComponent: root.action
        }
    }
}
