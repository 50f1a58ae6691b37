pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme

// One preparation step of the kitchen display: its head and its ticket cards. The last column
// finishes tickets.
Rectangle {
    id: column

    // {index, name, last, count, tickets}
    required property var step
    readonly property bool last: step.last
    readonly property color tone: last ? TvThemeX.tv.success : TvThemeX.colors.primary

    signal next(string id)
    signal back(string id)

    radius: 16
    color: Qt.rgba(1, 1, 1, TvThemeX.dark ? 0.06 : 0.45)

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Rectangle {
                implicitWidth: 10
                implicitHeight: 10
                radius: 5
                color: column.tone
            }
            TvText {
                Layout.fillWidth: true
                text: column.step.name
                textStyle: TvThemeX.text.titleMedium
                weight: 700
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            TvText {
                text: column.step.count
                color: TvThemeX.tv.muted
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TvText {
                anchors.centerIn: parent
                visible: column.step.count === 0
                text: L10n.kdsEmpty
                color: TvThemeX.tv.faint
            }

            ListView {
                anchors.fill: parent
                clip: true
                spacing: 12
                model: column.step.tickets
                boundsBehavior: Flickable.StopAtBounds
                delegate: KdsTicketCard {
                    required property var modelData
                    width: ListView.view.width
                    ticket: modelData
                    first: column.step.index === 0
                    last: column.last
                    tone: column.tone
                    onNext: column.next(modelData.id)
                    onBack: column.back(modelData.id)
                }
            }
        }
    }
}
