pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Auth
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The language menu of the signed-out pages: a pill with the current language; choosing a
// language switches the whole interface and keeps the choice.
AbstractButton {
    id: root

    // White on a translucent fill, for dark backgrounds.
    property bool onDark: false

    readonly property alias menu: menu
    readonly property string current: App.preferences ? App.preferences.locale : L10n.localeCode
    readonly property color ink: onDark ? "white" : TvThemeX.colors.onSurface

    implicitHeight: 36
    implicitWidth: row.implicitWidth + 24
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.text: AuthScreens.languageName(current)
    ToolTip.delay: 400
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: AuthScreens.languageName(current)
    Keys.onReturnPressed: menu.open()
    Keys.onEnterPressed: menu.open()
    onClicked: menu.open()

    background: Rectangle {
        radius: height / 2
        color: root.onDark ? Qt.rgba(1, 1, 1, root.down ? 0.24 : root.hovered ? 0.2 : 0.14)
                           : root.down || root.hovered ? TvThemeX.colors.surfaceContainerHigh : TvThemeX.colors.surfaceContainer
        border.width: root.visualFocus ? 2 : root.onDark ? 0 : 1
        border.color: root.visualFocus ? TvThemeX.colors.primary : TvThemeX.tv.line
    }

    contentItem: Item {}

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        TvIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "translate"
            size: 18
            color: root.ink
        }
        TvText {
            objectName: "languageLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: AuthScreens.languageLabel(root.current)
            textStyle: TvThemeX.text.labelLarge
            weight: 600
            color: root.ink
        }
        TvIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow_drop_down"
            size: 18
            color: root.ink
        }
    }

    Menu {
        id: menu
        objectName: "languageMenu"
        y: root.height + 4
        x: root.mirrored ? 0 : root.width - width
        font: TvThemeX.text.bodyMedium.font

        Repeater {
            model: AuthScreens.languages
            MenuItem {
                id: languageItem
                required property var modelData
                readonly property bool current: languageItem.modelData.code === root.current
                text: languageItem.modelData.name
                Accessible.checkable: true
                Accessible.checked: languageItem.current
                onTriggered: {
                    if (App.preferences)
                        App.preferences.setLocale(languageItem.modelData.code)
                }
                // Only the current language carries a mark.
                contentItem: RowLayout {
                    spacing: 12
                    TvIcon {
                        name: "check"
                        size: 20
                        color: TvThemeX.colors.primary
                        opacity: languageItem.current ? 1 : 0
                    }
                    TvText {
                        Layout.fillWidth: true
                        text: languageItem.text
                        textStyle: TvThemeX.text.bodyLarge
                        weight: languageItem.current ? 600 : 400
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }
        }
    }
}
