import QtQuick
import Talvorin.Theme

// An online order's status as a pill: new on the primary colour, accepted on the primary
// container, finished in the success pair, declined in the danger pair.
Rectangle {
    id: root

    // The wire name: "new", "accepted", "done", "cancelled".
    property string status
    property string label

    readonly property color textColor: {
        if (status === "new")
            return TvThemeX.colors.onPrimary
        if (status === "done")
            return TvThemeX.tv.success
        if (status === "cancelled")
            return TvThemeX.tv.danger
        return TvThemeX.colors.primary
    }

    implicitWidth: text.implicitWidth + 20
    implicitHeight: text.implicitHeight + 8
    radius: height / 2
    color: {
        if (status === "new")
            return TvThemeX.colors.primary
        if (status === "done")
            return TvThemeX.tv.successSoft
        if (status === "cancelled")
            return TvThemeX.tv.dangerSoft
        return TvThemeX.colors.primaryContainer
    }

    TvText {
        id: text
        anchors.centerIn: parent
        text: root.label
        textStyle: TvThemeX.text.labelSmall
        weight: 600
        color: root.textColor
    }
}
