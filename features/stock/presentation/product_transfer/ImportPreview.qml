pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The body of the import preview sheet: the file, what the import will do (new, updated,
// skipped), the notes, and the two ways out (closing the sheet with false or true). The sheet
// that holds it gives it the menu's state once it is made.
ColumnLayout {
    id: root

    property ProductTransferMenuState state: null
    readonly property int startCount: state ? state.previewStartCount : 0

    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    spacing: 0

    // A counter on a lightly tinted box: its icon, the number in large bold figures, its label.
    component Counter: Rectangle {
        id: counter
        property string iconName
        property int count
        property string label
        property color tone

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: counterColumn.implicitHeight + 24
        radius: 12
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)

        ColumnLayout {
            id: counterColumn
            anchors.centerIn: parent
            width: parent.width - 16
            spacing: 2
            TvIcon {
                Layout.alignment: Qt.AlignHCenter
                name: counter.iconName
                size: 22
                color: counter.tone
            }
            TvText {
                Layout.alignment: Qt.AlignHCenter
                text: counter.count
                textStyle: TvThemeX.text.headlineSmall
                weight: 700
                color: counter.tone
            }
            TvText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: counter.label
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
        }
    }

    // One note: an 18-pixel icon beside its text.
    component Note: RowLayout {
        id: note
        property string iconName
        property string text
        property bool danger

        spacing: 10
        TvIcon {
            Layout.alignment: Qt.AlignTop
            name: note.iconName
            size: 18
            color: note.danger ? TvThemeX.tv.danger : TvThemeX.tv.muted
        }
        TvText {
            Layout.fillWidth: true
            text: note.text
            textStyle: TvThemeX.text.bodyMedium
            wrapMode: Text.Wrap
        }
    }

    TvText {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        text: L10n.productsImport
        textStyle: TvThemeX.text.titleLarge
        weight: 600
    }
    TvText {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: 2
        text: root.state ? root.state.previewFileName : ""
        // A file name reads left to right, but sits under the title on either side.
        horizontalAlignment: Text.AlignLeft
        textStyle: TvThemeX.text.bodySmall
        color: TvThemeX.tv.muted
        elide: Text.ElideMiddle
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: 16
        spacing: 10
        Counter {
            objectName: "counterNew"
            iconName: "add_circle"
            count: root.state ? root.state.previewCreates : 0
            label: L10n.importNew
            tone: TvThemeX.tv.success
        }
        Counter {
            objectName: "counterUpdated"
            iconName: "sync"
            count: root.state ? root.state.previewUpdates : 0
            label: L10n.importUpdated
            tone: TvThemeX.colors.primary
        }
        Counter {
            objectName: "counterSkipped"
            iconName: "error"
            count: root.state ? root.state.previewSkipped : 0
            label: L10n.importSkipped
            tone: TvThemeX.tv.danger
        }
    }

    // The notes scroll; the whole body stays within 85 % of the window's height.
    Flickable {
        id: notes
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: noteColumn.implicitHeight > 0 ? 16 : 0
        readonly property real room: (root.Window.window ? root.Window.window.height * 0.85 : 600) - 260
        Layout.preferredHeight: Math.min(noteColumn.implicitHeight, Math.max(120, room))
        contentHeight: noteColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: noteColumn
            width: notes.width
            spacing: 8
            Repeater {
                model: root.state ? root.state.previewNotes : []
                delegate: Note {
                    required property var modelData
                    width: noteColumn.width
                    iconName: modelData.icon
                    text: modelData.text
                    danger: modelData.danger
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 24
        spacing: 12
        Button {
            id: cancelButton
            objectName: "importCancel"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: 48
            flat: true
            text: L10n.cancel
            onClicked: TvPopups.closePopup(root, false)
            contentItem: TvText {
                text: cancelButton.text
                textStyle: TvThemeX.text.labelLarge
                color: TvThemeX.colors.primary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 8
                color: cancelButton.down ? Qt.rgba(0, 0, 0, 0.06) : "transparent"
                border.width: 1
                border.color: TvThemeX.colors.outline
            }
        }
        TvPrimaryButton {
            objectName: "importStart"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: L10n.messages.importStart(root.startCount)
            pressAction: root.startCount > 0 ? () => TvPopups.closePopup(root, true) : null
        }
    }
}
