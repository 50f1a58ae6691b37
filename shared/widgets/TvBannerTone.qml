pragma Singleton
import QtQuick

// The tones of TvBanner.
QtObject {
    readonly property int error: 0
    readonly property int success: 1
    readonly property int info: 2
    readonly property int warning: 3
}
