import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// The full-width filled button of a form. Disabled (greyed) without pressAction; while
// loading a spinner in the label's colour replaces the label and presses do nothing, the
// look staying enabled.
Button {
    id: root

    property string label
    // A function, or null.
    property var pressAction: null
    property bool loading: false
    // A Material icon name shown after the label.
    property string trailingIcon

    readonly property alias gate: gate

    TvPressGate {
        id: gate
        hasAction: typeof root.pressAction === "function"
        loading: root.loading
        onTriggered: {
            const f = root.pressAction
            if (typeof f === "function")
                f()
        }
    }

    enabled: gate.enabledLook
    implicitWidth: Math.max(64, buttonLabel.implicitWidth + iconRoom + 48)
    readonly property real iconRoom: trailingIcon.length > 0 ? 28 : 0
    // Drawn over the whole touch target: the style's own insets would leave a 36-pixel fill.
    implicitHeight: 48
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    Layout.minimumWidth: 64
    Layout.minimumHeight: 48
    padding: 0
    text: label
    Accessible.name: label
    onClicked: gate.press()
    // Every tap counts, a quick second one too.
    onDoubleClicked: gate.press()

    background: Rectangle {
        radius: 8
        color: TvThemeX.colors.primary
        opacity: root.enabled ? 1 : 0.35
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "white"
            opacity: root.down && gate.acceptsPress ? 0.12 : root.hovered && gate.acceptsPress ? 0.06 : 0
        }
    }

    // The label and the spinner sit on the button itself: the content item stays empty.
    contentItem: Item {}

    Row {
        id: labelRow
        anchors.centerIn: parent
        width: Math.min(buttonLabel.implicitWidth + root.iconRoom, root.width - 32)
        spacing: 8
        opacity: root.loading ? 0 : 1
        Behavior on opacity {
            NumberAnimation {
                duration: 180
            }
        }

        TvText {
            id: buttonLabel
            objectName: "buttonLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: labelRow.width - root.iconRoom
            text: root.label
            textStyle: TvThemeX.text.titleSmall
            weight: 600
            color: root.enabled ? TvThemeX.colors.onPrimary : Qt.rgba(1, 1, 1, 0.9)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        TvIcon {
            id: icon
            objectName: "buttonIcon"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.trailingIcon.length > 0
            name: root.trailingIcon
            size: 20
            color: TvThemeX.colors.onPrimary
        }
    }

    TvSpinner {
        objectName: "buttonSpinner"
        anchors.centerIn: parent
        width: 22
        height: 22
        strokeWidth: 2.4
        color: TvThemeX.colors.onPrimary
        visible: opacity > 0
        opacity: root.loading ? 1 : 0
        Behavior on opacity {
            NumberAnimation {
                duration: 180
            }
        }
    }
}
