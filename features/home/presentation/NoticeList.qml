pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The maker's notices at the top of the dashboard's alerts: the first ten, a dot on those that
// were unread when the list appeared (all count as seen from then on); a row opens its dialog.
// Nothing at all without notices.
ColumnLayout {
    id: list
    objectName: "noticeList"

    visible: !listState.empty
    spacing: 4

    NoticeListState {
        id: listState
        services: App.services
    }
    Component.onCompleted: listState.shown()

    TvSectionTitle {
        Layout.fillWidth: true
        text: L10n.noticesTitle
    }

    Repeater {
        model: listState.rows
        ItemDelegate {
            id: row
            required property var modelData
            Layout.fillWidth: true
            objectName: "noticeRow_" + modelData.id
            onClicked: {
                const component = Qt.createComponent("NoticeDialog.qml")
                const dialog = component.createObject(list, {notice: row.modelData, openLink: id => listState.openLink(id)})
                dialog.open()
            }
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    radius: 8
                    clip: true
                    color: TvThemeX.colors.primaryContainer
                    TvIcon {
                        anchors.centerIn: parent
                        visible: row.modelData.image.length === 0
                        name: "campaign"
                        color: TvThemeX.colors.primary
                    }
                    NoticePicture {
                        anchors.fill: parent
                        source: row.modelData.image
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        TvText {
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            text: row.modelData.title
                            weight: 600
                        }
                        Rectangle {
                            visible: row.modelData.unread
                            width: 8
                            height: 8
                            radius: 4
                            color: TvThemeX.colors.primary
                        }
                    }
                    TvText {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        text: row.modelData.body
                        color: TvThemeX.colors.onSurfaceVariant
                    }
                    TvText {
                        text: row.modelData.date
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.colors.onSurfaceVariant
                    }
                }
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        height: 1
        color: TvThemeX.tv.line
    }
}
