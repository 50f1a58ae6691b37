import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// One notice across the top of the window: it slides down and fades in (220 ms), and slides
// up and fades out (150 ms) when it closes; at once when motion is reduced. A tap or an
// upward swipe closes it.
Item {
    id: root

    required property TvNotice notice

    readonly property int look: notice ? notice.look(TvThemeX.tv.danger, TvThemeX.colors.error, TvThemeX.tv.success) : 2
    readonly property color toneColor: look === 0 ? TvThemeX.tv.success
                                     : look === 1 ? TvThemeX.tv.danger
                                     : look === 3 ? notice.background
                                     : TvThemeX.colors.primary
    readonly property string toneIcon: look === 0 ? "check_circle" : look === 1 ? "error" : "info"
    property real shown: TvMotion.reduced ? 1 : 0

    width: Math.min(520, parent ? parent.width - 32 : 520)
    height: card.height
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    y: 8 - (1 - shown) * 0.6 * height
    opacity: shown

    Accessible.role: Accessible.AlertMessage
    Accessible.name: notice ? notice.text : ""

    NumberAnimation {
        id: enter
        target: root
        property: "shown"
        from: 0
        to: 1
        duration: 220
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: leave
        target: root
        property: "shown"
        to: 0
        duration: 150
        easing.type: Easing.InCubic
        onFinished: {
            if (root.notice)
                root.notice.closeAnimationFinished()
        }
    }

    Connections {
        target: root.notice
        function onClosingChanged() {
            if (root.notice.closing) {
                enter.stop()
                leave.start()
            }
        }
    }

    Component.onCompleted: {
        notice.viewShown()
        if (!TvMotion.reduced)
            enter.start()
    }
    Component.onDestruction: {
        if (notice)
            notice.viewGone()
    }

    TvShadow {
        source: card
        offsetY: 6
        blurRadius: 20
        color: Qt.rgba(0.043, 0.122, 0.2, TvThemeX.dark ? 0.4 : 0.12)
    }

    Rectangle {
        id: card
        width: parent.width
        height: row.implicitHeight + 24
        radius: 18
        color: TvThemeX.dark ? Qt.tint(TvThemeX.colors.surface, Qt.rgba(1, 1, 1, 0.08)) : TvThemeX.colors.surface
        border.width: 1
        border.color: TvThemeX.tv.line

        TapHandler {
            onTapped: root.notice.close()
        }
        DragHandler {
            id: drag
            target: null
            yAxis.enabled: true
            xAxis.enabled: false
            onActiveChanged: {
                if (!active && drag.centroid.velocity.y < 0)
                    root.notice.close()
            }
        }

        RowLayout {
            id: row
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 8

            TvIcon {
                objectName: "noticeIcon"
                Layout.alignment: Qt.AlignVCenter
                name: root.toneIcon
                size: 22
                color: root.toneColor
            }
            TvText {
                objectName: "noticeText"
                Layout.fillWidth: true
                text: root.notice ? root.notice.text : ""
                textStyle: TvThemeX.text.bodyMedium
                weight: 600
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            Button {
                objectName: "noticeAction"
                visible: root.notice !== null && root.notice.hasAction
                flat: true
                text: root.notice ? root.notice.actionLabel : ""
                Material.foreground: TvThemeX.colors.primary
                font: TvThemeX.text.titleSmall.fontWith(600)
                onClicked: root.notice.runAction()
            }
        }
    }
}
