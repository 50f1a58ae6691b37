import QtQuick
import QtQuick.Controls.Material.impl

// A soft shadow behind source (put it before source, in the same parent): a CSS-like box
// shadow, offsetY down and blurred over blurRadius.
BoxShadow {
    offsetX: 0
    offsetY: 4
    blurRadius: 16
    spreadRadius: 0
    color: Qt.rgba(0, 0, 0, 0.12)
}
