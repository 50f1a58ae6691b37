import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// "/settings/appearance": the language and the theme of this device, applied as soon as they are
// chosen. One column below 760 pixels; from 760 two panels side by side, the themes with
// miniature windows.
Item {
    id: root
    objectName: "appearancePage"

    property string page
    property string path
    property var arguments: ({})

    readonly property bool wide: appearance.isWide(width)

    AppearancePageState {
        id: appearance
        services: App.services
        language: L10n.localeCode
    }

    Rectangle {
        anchors.fill: parent
        color: root.wide ? TvDesk.surface : TvThemeX.tv.background
    }

    // The check at the end of a row: filled in the primary colour when chosen.
    component Radio: TvIcon {
        property bool selected: false
        property color lineColor: TvThemeX.tv.line
        name: selected ? "check_circle" : "radio_button_unchecked"
        size: 22
        color: selected ? TvThemeX.colors.primary : lineColor
    }

    // A tiny window in light or dark colours: a side bar with four lines, a top bar, three tiles.
    component MiniWindow: Rectangle {
        id: win
        property bool dark: false
        radius: 8
        color: dark ? "#151A22" : "#F5F6FA"
        border.width: 1
        border.color: TvDesk.line
        clip: true
        Rectangle {
            x: 1
            y: 1
            width: parent.width * 0.26
            height: parent.height - 2
            radius: 7
            color: win.dark ? "#1E2530" : "#FFFFFF"
            Column {
                x: 6
                y: 10
                spacing: 6
                Repeater {
                    model: 4
                    Rectangle {
                        required property int index
                        width: index === 0 ? 20 : 16
                        height: 3
                        radius: 1.5
                        color: index === 0 ? TvThemeX.colors.primary : Qt.rgba(0.5, 0.55, 0.62, 0.6)
                    }
                }
            }
        }
        Rectangle {
            x: parent.width * 0.26 + 6
            y: 6
            width: parent.width * 0.74 - 12
            height: 10
            radius: 3
            color: win.dark ? "#1E2530" : "#FFFFFF"
        }
        Row {
            x: parent.width * 0.26 + 6
            y: 22
            spacing: 4
            // qmllint disable unqualified
            Repeater {
                model: 3
                Rectangle {
                    width: (win.width * 0.74 - 20) / 3
                    height: 22
                    radius: 4
                    color: win.dark ? "#1E2530" : "#FFFFFF"
                }
            }
            // qmllint enable unqualified
        }
    }

    // The miniature of a theme mode; the system one is light with its right half dark.
    component Mini: Item {
        id: mini
        property string mode
        implicitWidth: 132
        implicitHeight: 76
        MiniWindow {
            anchors.fill: parent
            dark: mini.mode === "dark"
        }
        Item {
            visible: mini.mode === "system"
            // The right half, whichever way the page reads.
            x: parent.width / 2
            width: parent.width / 2
            height: parent.height
            clip: true
            MiniWindow {
                x: -parent.x
                width: mini.width
                height: mini.height
                dark: true
            }
        }
    }

    // Narrow: one column of cards.
    // qmllint disable unqualified
    Flickable {
        id: narrow
        visible: !root.wide
        anchors.fill: parent
        contentWidth: width
        contentHeight: narrowColumn.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: narrowColumn
            width: Math.min(640, narrow.width - 32)
            x: (narrow.width - width) / 2
            y: 16
            spacing: 8

            PageHeader {
                Layout.fillWidth: true
                title: L10n.appearanceTitle
            }
            TvSectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: L10n.language
            }
            TvCard {
                Layout.fillWidth: true
                implicitHeight: languageRows.implicitHeight
                Column {
                    id: languageRows
                    width: parent.width
                    Repeater {
                        model: root.wide ? [] : appearance.languages
                        ItemDelegate {
                            id: languageRow
                            required property var modelData
                            required property int index
                            objectName: "appearanceLanguage_" + modelData.code
                            width: languageRows.width
                            height: 60
                            highlighted: modelData.current
                            Accessible.name: modelData.name
                            onClicked: appearance.chooseLanguage(modelData.code)
                            Rectangle {
                                visible: languageRow.index > 0
                                width: parent.width - 32
                                x: 16
                                height: 1
                                color: TvThemeX.tv.line
                            }
                            contentItem: RowLayout {
                                spacing: 14
                                Rectangle {
                                    implicitWidth: 36
                                    implicitHeight: 36
                                    radius: 18
                                    color: TvThemeX.colors.primaryContainer
                                    TvText {
                                        anchors.centerIn: parent
                                        text: languageRow.modelData.badge
                                        textStyle: TvThemeX.text.labelMedium
                                        weight: 700
                                        color: TvThemeX.colors.primary
                                    }
                                }
                                TvText {
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignLeft
                                    text: languageRow.modelData.name
                                    textStyle: TvThemeX.text.bodyLarge
                                    elide: Text.ElideRight
                                }
                                Radio {
                                    selected: languageRow.modelData.current
                                }
                            }
                        }
                    }
                }
            }
            TvSectionTitle {
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: L10n.theme
            }
            TvCard {
                Layout.fillWidth: true
                implicitHeight: themeRows.implicitHeight
                Column {
                    id: themeRows
                    width: parent.width
                    Repeater {
                        model: root.wide ? [] : appearance.themes
                        ItemDelegate {
                            id: themeRow
                            required property var modelData
                            required property int index
                            objectName: "appearanceTheme_" + modelData.mode
                            width: themeRows.width
                            height: modelData.hint.length > 0 ? 72 : 60
                            highlighted: modelData.current
                            Accessible.name: modelData.label
                            onClicked: appearance.chooseTheme(modelData.mode)
                            Rectangle {
                                visible: themeRow.index > 0
                                width: parent.width - 32
                                x: 16
                                height: 1
                                color: TvThemeX.tv.line
                            }
                            contentItem: RowLayout {
                                spacing: 14
                                TvIcon {
                                    name: themeRow.modelData.icon
                                    size: 24
                                    color: TvThemeX.colors.primary
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    TvText {
                                        Layout.fillWidth: true
                                        horizontalAlignment: Text.AlignLeft
                                        text: themeRow.modelData.label
                                        textStyle: TvThemeX.text.bodyLarge
                                    }
                                    TvText {
                                        Layout.fillWidth: true
                                        horizontalAlignment: Text.AlignLeft
                                        visible: themeRow.modelData.hint.length > 0
                                        text: themeRow.modelData.hint
                                        textStyle: TvThemeX.text.bodySmall
                                        color: TvThemeX.tv.muted
                                        wrapMode: Text.Wrap
                                    }
                                }
                                Radio {
                                    selected: themeRow.modelData.current
                                }
                            }
                        }
                    }
                }
            }
            TvText {
                Layout.fillWidth: true
                Layout.topMargin: 8
                horizontalAlignment: Text.AlignLeft
                text: L10n.appearanceHint
                textStyle: TvThemeX.text.bodySmall
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
        }
    }

    // Wide: a title bar in the desk colours, the two panels under it.
    ColumnLayout {
        visible: root.wide
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 72
            color: TvDesk.surface
            PageHeader {
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                title: L10n.appearanceTitle
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: TvDesk.line
            }
        }

        Flickable {
            id: wideScroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: wideColumn.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: wideColumn
                width: Math.min(980, wideScroller.width - 48)
                x: (wideScroller.width - width) / 2
                y: 24
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 20

                    // The language panel.
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        implicitHeight: languagePanel.implicitHeight + 32
                        radius: 14
                        color: TvDesk.surface
                        border.width: 1
                        border.color: TvDesk.line
                        ColumnLayout {
                            id: languagePanel
                            x: 16
                            y: 16
                            width: parent.width - 32
                            spacing: 8
                            RowLayout {
                                spacing: 8
                                TvIcon {
                                    name: "translate"
                                    size: 18
                                    color: TvThemeX.tv.muted
                                }
                                TvText {
                                    text: L10n.language
                                    textStyle: TvThemeX.text.titleSmall
                                    weight: 600
                                }
                            }
                            Column {
                                id: wideLanguages
                                Layout.fillWidth: true
                                Repeater {
                                    model: root.wide ? appearance.languages : []
                                    ItemDelegate {
                                        id: wideLanguage
                                        required property var modelData
                                        required property int index
                                        objectName: "appearanceLanguage_" + modelData.code
                                        width: wideLanguages.width
                                        height: 52
                                        leftPadding: 8
                                        rightPadding: 8
                                        Accessible.name: modelData.name
                                        onClicked: appearance.chooseLanguage(modelData.code)
                                        Rectangle {
                                            visible: wideLanguage.index > 0
                                            width: parent.width
                                            height: 1
                                            color: TvDesk.line
                                        }
                                        contentItem: RowLayout {
                                            spacing: 12
                                            Rectangle {
                                                implicitWidth: 34
                                                implicitHeight: 26
                                                radius: 6
                                                color: TvDesk.head
                                                TvText {
                                                    anchors.centerIn: parent
                                                    text: wideLanguage.modelData.badge
                                                    textStyle: TvThemeX.text.labelMedium
                                                    weight: 700
                                                    color: wideLanguage.modelData.current ? TvThemeX.colors.primary : TvThemeX.tv.muted
                                                }
                                            }
                                            TvText {
                                                Layout.fillWidth: true
                                                horizontalAlignment: Text.AlignLeft
                                                text: wideLanguage.modelData.name
                                                textStyle: TvThemeX.text.bodyLarge
                                                weight: wideLanguage.modelData.current ? 600 : 400
                                                color: wideLanguage.modelData.current ? TvThemeX.colors.primary : TvThemeX.colors.onSurface
                                                elide: Text.ElideRight
                                            }
                                            Radio {
                                                selected: wideLanguage.modelData.current
                                                lineColor: TvDesk.line
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // The theme panel.
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        implicitHeight: themePanel.implicitHeight + 32
                        radius: 14
                        color: TvDesk.surface
                        border.width: 1
                        border.color: TvDesk.line
                        ColumnLayout {
                            id: themePanel
                            x: 16
                            y: 16
                            width: parent.width - 32
                            spacing: 12
                            RowLayout {
                                spacing: 8
                                TvIcon {
                                    name: "palette"
                                    size: 18
                                    color: TvThemeX.tv.muted
                                }
                                TvText {
                                    text: L10n.theme
                                    textStyle: TvThemeX.text.titleSmall
                                    weight: 600
                                }
                            }
                            Repeater {
                                model: root.wide ? appearance.themes : []
                                AbstractButton {
                                    id: option
                                    required property var modelData
                                    objectName: "appearanceTheme_" + modelData.mode
                                    Layout.fillWidth: true
                                    implicitHeight: optionRow.implicitHeight + 24
                                    hoverEnabled: true
                                    focusPolicy: Qt.StrongFocus
                                    Accessible.name: modelData.label
                                    onClicked: appearance.chooseTheme(modelData.mode)
                                    background: Rectangle {
                                        radius: 12
                                        color: option.hovered ? Qt.tint(TvDesk.surface, Qt.rgba(TvThemeX.colors.primary.r, TvThemeX.colors.primary.g, TvThemeX.colors.primary.b, 0.04)) : TvDesk.surface
                                        border.width: option.modelData.current ? 1.5 : 1
                                        border.color: option.modelData.current ? TvThemeX.colors.primary : TvDesk.line
                                        Behavior on border.color {
                                            ColorAnimation {
                                                duration: TvMotion.reduced ? 0 : 200
                                            }
                                        }
                                    }
                                    // qmllint disable deferred-property-id
                                    contentItem: RowLayout {
                                        id: optionRow
                                        spacing: 14
                                        Mini {
                                            mode: option.modelData.mode
                                        }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 4
                                            RowLayout {
                                                spacing: 8
                                                TvIcon {
                                                    name: option.modelData.icon
                                                    size: 20
                                                    color: option.modelData.current ? TvThemeX.colors.primary : TvThemeX.colors.onSurface
                                                }
                                                TvText {
                                                    Layout.fillWidth: true
                                                    horizontalAlignment: Text.AlignLeft
                                                    text: option.modelData.label
                                                    textStyle: TvThemeX.text.bodyLarge
                                                    weight: 600
                                                    color: option.modelData.current ? TvThemeX.colors.primary : TvThemeX.colors.onSurface
                                                }
                                            }
                                            TvText {
                                                Layout.fillWidth: true
                                                horizontalAlignment: Text.AlignLeft
                                                visible: option.modelData.hint.length > 0
                                                text: option.modelData.hint
                                                textStyle: TvThemeX.text.bodySmall
                                                color: TvThemeX.tv.muted
                                                wrapMode: Text.Wrap
                                            }
                                        }
                                        Radio {
                                            selected: option.modelData.current
                                            lineColor: TvDesk.line
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
                TvText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: L10n.appearanceHint
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    // qmllint enable unqualified
}
