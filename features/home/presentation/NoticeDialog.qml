import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// One notice of the maker: its picture, title and text, a close button and, when it has an https
// link, a button that reports it opened and opens the link. Text from the service is plain text.
Popup {
    id: dialog
    objectName: "noticeDialog"

    // A NoticeListState row ({id, title, body, image, link, linkLabel}).
    property var notice: ({})
    // Reports the notice opened and opens its link (NoticeListState.openLink).
    property var openLink: null

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: destroy()

    background: Rectangle {
        radius: 12
        color: TvThemeX.colors.surface
    }

    ColumnLayout {
        width: dialog.availableWidth
        spacing: 0
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 190
            visible: (dialog.notice.image ?? "").length > 0
            radius: 12
            clip: true
            color: TvThemeX.colors.primaryContainer
            NoticePicture {
                anchors.fill: parent
                source: dialog.notice.image ?? ""
            }
        }
        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(texts.implicitHeight, 360)
            Layout.margins: 20
            contentHeight: texts.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ColumnLayout {
                id: texts
                width: parent.width
                spacing: 10
                TvText {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: dialog.notice.title ?? ""
                    textStyle: TvThemeX.text.titleLarge
                }
                TvText {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    wrapMode: Text.Wrap
                    text: dialog.notice.body ?? ""
                    lineHeightFactor: 1.45
                    color: TvThemeX.colors.onSurfaceVariant
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 16
            spacing: 12
            Button {
                objectName: "noticeClose"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: L10n.close
                onClicked: dialog.close()
            }
            Button {
                objectName: "noticeOpen"
                visible: (dialog.notice.link ?? "").length > 0
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                highlighted: true
                text: (dialog.notice.linkLabel ?? "").length > 0 ? dialog.notice.linkLabel : L10n.orderOpen
                onClicked: {
                    if (typeof dialog.openLink === "function")
                        dialog.openLink(dialog.notice.id)
                    dialog.close()
                }
            }
        }
    }
}
