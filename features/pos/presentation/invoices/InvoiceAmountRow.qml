import QtQuick
import QtQuick.Layouts
import Talvorin.Theme

// One row of a document's card: a title over an optional subtitle, the amount bold at the end.
Item {
    id: root

    property string title
    property string subtitle
    property string amount
    property bool large: false

    implicitHeight: Math.max(52, column.implicitHeight + 16)

    RowLayout {
        anchors.fill: parent
        spacing: 12
        ColumnLayout {
            id: column
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                text: root.title
                textStyle: TvThemeX.text.bodyLarge
                weight: root.large ? 700 : 500
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            TvText {
                Layout.fillWidth: true
                visible: root.subtitle.length > 0
                horizontalAlignment: Text.AlignLeft
                text: root.subtitle
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        TvText {
            Layout.alignment: Qt.AlignVCenter
            text: root.amount
            textStyle: root.large ? TvThemeX.text.titleLarge : TvThemeX.text.titleSmall
            weight: 700
        }
    }
}
