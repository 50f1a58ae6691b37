import QtQuick
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// An inline message in one of four tones, announced to screen readers when it appears.
Rectangle {
    id: root

    property string text
    property int tone: TvBannerTone.info

    readonly property color toneColor: tone === TvBannerTone.error ? TvThemeX.tv.danger
                                     : tone === TvBannerTone.success ? TvThemeX.tv.success
                                     : tone === TvBannerTone.warning ? TvThemeX.tv.warning
                                     : TvThemeX.colors.primary
    readonly property color textColor: tone === TvBannerTone.info ? TvThemeX.colors.onSurface : toneColor

    implicitWidth: 320
    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: tone === TvBannerTone.error ? TvThemeX.tv.dangerSoft
         : tone === TvBannerTone.success ? TvThemeX.tv.successSoft
         : tone === TvBannerTone.warning ? TvThemeX.tv.warningSoft
         : TvThemeX.colors.primaryContainer
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    RowLayout {
        id: row
        x: 12
        y: 12
        width: root.width - 24
        spacing: 10

        TvIcon {
            Layout.alignment: Qt.AlignTop
            name: root.tone === TvBannerTone.error ? "error_outline"
                : root.tone === TvBannerTone.success ? "check_circle_outline"
                : root.tone === TvBannerTone.warning ? "warning_amber"
                : "info_outline"
            size: 20
            color: root.toneColor
        }
        TvText {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            text: root.text
            textStyle: TvThemeX.text.bodyMedium
            color: root.textColor
            wrapMode: Text.Wrap
        }
    }
}
