import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The free-amount tab: a cash-register keypad whose digits enter from the right as centimes,
// the add button, and the button of a free line with a note or a photo.
Item {
    id: root

    // The note-or-photo button.
    signal noteRequested

    readonly property bool sideBySide: width > 1.1 * height || height < 420

    FreeAmountPadState {
        id: pad
        services: App.services
        onNotice: notice => notices.show(notice)
        onCloseNotice: notices.close()
    }

    TvNotices {
        id: notices
    }

    focus: true
    Keys.onPressed: event => {
        if (event.text.length === 1 && event.text >= "0" && event.text <= "9") {
            pad.key(event.text)
            event.accepted = true
        } else if (event.key === Qt.Key_Backspace) {
            pad.key("back")
            event.accepted = true
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            pad.add()
            event.accepted = true
        }
    }

    // The parts below reach the pad's state and the page by id.
    // qmllint disable unqualified
    component Key: TvPressable {
        id: key
        property string value
        implicitWidth: 64
        implicitHeight: 52
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 44
        pressedScale: 0.92
        tapAction: () => pad.key(key.value)
        Accessible.name: key.value === "back" ? "⌫" : key.value
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: TvThemeX.colors.surfaceContainerLow
            border.width: 1
            border.color: TvThemeX.tv.line
        }
        TvText {
            anchors.centerIn: parent
            visible: key.value !== "back"
            text: key.value
            textStyle: TvThemeX.text.titleLarge
            weight: 600
        }
        TvIcon {
            anchors.centerIn: parent
            visible: key.value === "back"
            name: "backspace"
            color: TvThemeX.colors.onSurface
        }
    }

    component Amount: TvText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: pad.amountText
        textStyle: TvThemeX.text.displaySmall
        weight: 600
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 18
        color: pad.amount > 0 ? TvThemeX.colors.primary : TvThemeX.tv.muted
        Behavior on color {
            ColorAnimation {
                duration: TvMotion.reduced ? 0 : 150
            }
        }
    }

    component NoteButton: Button {
        flat: true
        Layout.alignment: Qt.AlignHCenter
        Accessible.name: L10n.freeAmountWithNote
        onClicked: root.noteRequested()
        contentItem: Row {
            spacing: 8
            TvIcon {
                name: "add_a_photo"
                size: 20
                color: TvThemeX.colors.primary
                anchors.verticalCenter: parent.verticalCenter
            }
            TvText {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.freeAmountWithNote
                textStyle: TvThemeX.text.labelLarge
                color: TvThemeX.colors.primary
            }
        }
    }

    component AddButton: TvPrimaryButton {
        Layout.fillWidth: true
        implicitHeight: 52
        label: L10n.add
        enabled: pad.canAdd
        pressAction: () => pad.add()
    }

    component Keypad: GridLayout {
        columns: 3
        rowSpacing: 8
        columnSpacing: 8
        LayoutMirroring.enabled: false
        Repeater {
            model: ["7", "8", "9", "4", "5", "6", "1", "2", "3", "00", "0", "back"]
            Key {
                required property string modelData
                value: modelData
            }
        }
    }

    // qmllint enable unqualified

    TvCard {
        id: card
        anchors.centerIn: parent
        width: Math.min(root.sideBySide ? 720 : 440, root.width - 24)
        height: root.height - 24

        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            visible: root.sideBySide
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignVCenter
                spacing: 8
                Amount {}
                NoteButton {}
                AddButton {}
            }
            Keypad {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
            }
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
            visible: !root.sideBySide
            Amount {
                Layout.topMargin: 8
            }
            NoteButton {}
            Keypad {
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            AddButton {
                Layout.topMargin: 8
            }
        }
    }
}
