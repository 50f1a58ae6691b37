import QtQuick
import QtQuick.Controls
import Talvorin.Theme

// A filled button in the danger colour.
Button {
    id: root

    property string label

    implicitHeight: 44
    leftPadding: 18
    rightPadding: 18
    Accessible.name: label
    opacity: enabled ? 1 : 0.45
    background: Rectangle {
        radius: 10
        color: TvThemeX.tv.danger
    }
    contentItem: TvText {
        text: root.label
        textStyle: TvThemeX.text.labelLarge
        weight: 600
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
