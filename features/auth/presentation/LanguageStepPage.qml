pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Auth
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// "/language", once after a shop was created: the interface language, the one suggested for
// the shop's country first and applied as soon as the page shows; "Continuer" ends the step.
Item {
    id: languagePage
    objectName: "languageStepPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property LanguageStepPageState vm: AuthScreens.languageStepPage(languagePage)

    // Once the page is on screen.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            if (languagePage.vm)
                languagePage.vm.shown()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(scroller.width - 40, 480)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.height - implicitHeight) / 2)
            spacing: 0

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 72
                Layout.preferredHeight: 72
                radius: 36
                color: TvThemeX.colors.primaryContainer
                TvIcon {
                    anchors.centerIn: parent
                    name: "translate"
                    size: 34
                    color: TvThemeX.colors.onPrimaryContainer
                }
            }
            TvText {
                Layout.fillWidth: true
                Layout.topMargin: 20
                text: L10n.languageStepTitle
                textStyle: TvThemeX.text.headlineMedium
                weight: 700
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            TvText {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: L10n.languageStepHint
                textStyle: TvThemeX.text.bodyLarge
                color: TvThemeX.tv.muted
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 24
                spacing: 10

                Repeater {
                    model: languagePage.vm.choices
                    AbstractButton {
                        id: tile
                        required property var modelData
                        required property int index
                        readonly property bool selected: tile.modelData.selected

                        Layout.fillWidth: true
                        implicitHeight: Math.max(60, tileRow.implicitHeight + 24)
                        focusPolicy: Qt.StrongFocus
                        hoverEnabled: true
                        Accessible.role: Accessible.Button
                        Accessible.name: tile.modelData.name
                        Accessible.checkable: true
                        Accessible.checked: tile.selected
                        onClicked: languagePage.vm.choose(tile.modelData.code)
                        Keys.onReturnPressed: languagePage.vm.choose(tile.modelData.code)
                        Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)

                        background: Rectangle {
                            radius: 14
                            color: tile.selected ? TvThemeX.colors.primaryContainer
                                                 : tile.hovered ? TvThemeX.colors.surfaceContainerHigh : TvThemeX.colors.surface
                            border.width: tile.selected || tile.visualFocus ? 2 : 1
                            border.color: tile.selected || tile.visualFocus ? TvThemeX.colors.primary : TvThemeX.tv.line
                            Behavior on color {
                                ColorAnimation {
                                    duration: TvMotion.reduced ? 0 : 200
                                }
                            }
                        }
                        contentItem: Item {}

                        RowLayout {
                            id: tileRow
                            anchors.fill: parent
                            anchors.leftMargin: 18
                            anchors.rightMargin: 14
                            spacing: 12

                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                TvText {
                                    Layout.fillWidth: true
                                    text: tile.modelData.name
                                    horizontalAlignment: Text.AlignLeft
                                    textStyle: TvThemeX.text.titleMedium
                                    weight: 700
                                    color: tile.selected ? TvThemeX.colors.onPrimaryContainer : TvThemeX.colors.onSurface
                                }
                                TvText {
                                    Layout.fillWidth: true
                                    visible: tile.modelData.recommended
                                    // The shop's country, named in the interface language.
                                    text: tile.modelData.recommended
                                          ? L10n.messages.languageRecommendedFor(tile.modelData.countryFlag + " "
                                                                                 + L10n.messages.text(tile.modelData.countryNameKey))
                                          : ""
                                    horizontalAlignment: Text.AlignLeft
                                    textStyle: TvThemeX.text.bodySmall
                                    color: TvThemeX.colors.primary
                                    wrapMode: Text.Wrap
                                }
                            }
                            TvIcon {
                                name: tile.selected ? "check_circle" : "radio_button_unchecked"
                                size: 24
                                color: tile.selected ? TvThemeX.colors.primary : TvThemeX.tv.faint
                            }
                        }
                    }
                }
            }

            TvPrimaryButton {
                objectName: "continueButton"
                Layout.fillWidth: true
                Layout.topMargin: 24
                label: L10n.continueButton
                pressAction: () => languagePage.vm.finish()
                Keys.onReturnPressed: languagePage.vm.finish()
            }
        }
    }
}
