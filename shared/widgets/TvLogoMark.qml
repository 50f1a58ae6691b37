import QtQuick

// The brand mark, size × size.
Image {
    property real size: 40

    width: size
    height: size
    source: "qrc:/talvorin/brand/talvorin_mark.svg"
    sourceSize.width: Math.ceil(size * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(size * Screen.devicePixelRatio)
    fillMode: Image.PreserveAspectFit
    smooth: true
    Accessible.role: Accessible.Graphic
    Accessible.name: "TALVORIN"
}
