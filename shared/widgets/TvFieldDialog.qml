import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The small dialog for typing one or two values. It turns compact for good once the keyboard
// leaves less than compactBelow pixels: tighter spacing, a smaller title, a width between 280
// and maxWidth. titleComponent (or the title text) and contentComponent are given the compact
// flag.
Dialog {
    id: root

    property Component titleComponent: null
    property Component contentComponent: null
    // The action buttons, laid out at the end.
    default property list<Item> actions
    property real compactBelow: 420
    property real maxWidth: 420
    // Objects the dialog destroys when it goes away.
    property list<QtObject> disposeWith

    readonly property bool compact: layout.tight
    readonly property alias layout: layout

    TvPopupLayout {
        id: layout
        fieldDialog: true
        tightBelow: root.compactBelow
        windowWidth: root.parent ? root.parent.width : NaN
        windowHeight: root.parent ? root.parent.height : 0
        keyboardHeight: TvKeyboard.height
    }

    Component.onDestruction: {
        for (let i = 0; i < disposeWith.length; ++i) {
            if (disposeWith[i])
                disposeWith[i].destroy()
        }
    }

    // Popups live in the window's overlay, outside the root view and its theme: they take the
    // direction, the Material theme and colours and the face themselves.
    Material.theme: TvThemeX.dark ? Material.Dark : Material.Light
    Material.primary: TvThemeX.colors.primary
    Material.accent: TvThemeX.colors.primary
    Material.background: TvThemeX.colors.surface
    Material.foreground: TvThemeX.colors.onSurface
    font: TvThemeX.text.bodyMedium.font
    // The page below darkens in both themes alike (the Material style would wash it out in
    // light grey in the dark theme).
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
        Behavior on opacity {
            NumberAnimation {
                duration: TvMotion.reduced ? 0 : 150
            }
        }
    }

    modal: true
    dim: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    padding: 0
    topPadding: 0
    bottomPadding: 0
    width: {
        const room = (parent ? parent.width : 0) - 2 * layout.horizontalMargin
        const wanted = Math.max(280, column.implicitWidth)
        return compact ? Math.min(room, Math.max(280, Math.min(maxWidth, wanted))) : Math.min(room, Math.min(560, wanted))
    }
    height: Math.min((parent ? parent.height : 0) - 2 * layout.verticalMargin, column.implicitHeight)

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: TvMotion.reduced ? 0 : 150
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: TvMotion.reduced ? 0 : 100
        }
    }

    background: Rectangle {
        radius: 16
        color: TvThemeX.colors.surface
    }
    header: null
    footer: null

    ColumnLayout {
        anchors.fill: parent
        id: column
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: 0
        readonly property real side: root.compact ? 20 : 24

        // The caller's title view, or the title text in the dialog's title style (title medium
        // when compact, title large at 600 otherwise).
        Loader {
            Layout.fillWidth: true
            Layout.leftMargin: column.side
            Layout.rightMargin: column.side
            Layout.topMargin: root.compact ? 14 : 24
            Layout.bottomMargin: root.compact ? 6 : 16
            visible: root.titleComponent !== null || root.title.length > 0
            sourceComponent: root.titleComponent ? root.titleComponent : titleText
            onLoaded: {
                if (item.hasOwnProperty("compact"))
                    item.compact = Qt.binding(() => root.compact)
                if (!root.titleComponent) {
                    item.text = Qt.binding(() => root.title)
                    item.textStyle = Qt.binding(() => root.compact ? TvThemeX.text.titleMedium : TvThemeX.text.titleLarge)
                    item.weight = Qt.binding(() => root.compact ? 0 : 600)
                }
            }
        }
        Component {
            id: titleText
            TvText {
                wrapMode: Text.Wrap
            }
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: column.side
            Layout.rightMargin: column.side
            implicitWidth: contentLoader.implicitWidth
            implicitHeight: contentLoader.implicitHeight
            contentHeight: contentLoader.implicitHeight
            contentWidth: width
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            Loader {
                id: contentLoader
                width: scroller.width
                // The content's own focused field takes the keys from the moment the dialog
                // opens (a Loader is a focus scope of its own).
                focus: true
                sourceComponent: root.contentComponent
                onLoaded: {
                    if (item.hasOwnProperty("compact"))
                        item.compact = Qt.binding(() => root.compact)
                }
            }
        }

        RowLayout {
            id: actionRow
            // At the end side: a layout fills the width unless told not to.
            Layout.fillWidth: false
            Layout.alignment: Qt.AlignRight
            Layout.leftMargin: column.side
            Layout.rightMargin: root.compact ? 12 : 24
            Layout.topMargin: root.compact ? 8 : 24
            Layout.bottomMargin: root.compact ? 8 : 24
            spacing: 8
        }
    }

    Component.onCompleted: {
        for (let i = 0; i < actions.length; ++i)
            actions[i].parent = actionRow
    }
}
