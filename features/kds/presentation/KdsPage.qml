pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.Kds
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The kitchen display: the open tickets of the store in one column per preparation step. What
// it shows and does is the state's; this view lays it out, asks for a manager's PIN when the
// state wants one and opens the category sheet.
Item {
    id: root
    objectName: "kdsPage"

    property string page
    property string path
    property var arguments: ({})

    KdsPageState {
        id: kds
        services: App.services
        onPermissionWanted: permission => {
            permissionCheck.active = true
            const check = permissionCheck.item as PermissionCheck
            check.requirePermission(root, permission).then(allowed => kds.answerPermission(allowed))
        }
    }
    Component.onDestruction: kds.onScreen = false

    Loader {
        id: permissionCheck
        active: false
        sourceComponent: Component {
            PermissionCheck {}
        }
    }

    // A pale blue-grey wash in the light theme, the plain surface in the dark one.
    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
        gradient: TvThemeX.dark ? null : frost
        Gradient {
            id: frost
            GradientStop {
                position: 0
                color: "#eef2f7"
            }
            GradientStop {
                position: 1
                color: "#e2e8f0"
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 16
            Layout.preferredHeight: 64
            spacing: 8

            ToolButton {
                objectName: "kdsBack"
                icon.source: ""
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
                    color: TvThemeX.colors.onSurface
                }
                onClicked: App.router.canPop() ? App.router.pop() : App.router.go(kds.homeLocation)
            }
            TvIcon {
                name: "soup_kitchen"
                color: TvThemeX.colors.primary
            }
            TvText {
                Layout.fillWidth: true
                Layout.minimumWidth: 40
                text: L10n.kdsTitle
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Rectangle {
                implicitWidth: countLabel.implicitWidth + 20
                implicitHeight: 28
                radius: 14
                color: TvThemeX.colors.primaryContainer
                TvText {
                    id: countLabel
                    anchors.centerIn: parent
                    objectName: "kdsCount"
                    text: kds.countText
                    textStyle: TvThemeX.text.labelLarge
                    color: TvThemeX.colors.onPrimaryContainer
                }
            }
            TvIcon {
                visible: kds.syncTrouble
                name: "cloud_off"
                color: TvThemeX.tv.danger
            }
            ToolButton {
                objectName: "kdsSoundButton"
                icon.source: ""
                ToolTip.visible: hovered
                ToolTip.text: L10n.kdsSound
                contentItem: TvIcon {
                    name: kds.soundOn ? "volume_up" : "volume_off"
                    color: TvThemeX.colors.onSurface
                }
                onClicked: kds.toggleSound()
            }
            ToolButton {
                objectName: "kdsFilterButton"
                icon.source: ""
                checkable: false
                highlighted: kds.filtered
                ToolTip.visible: hovered
                ToolTip.text: L10n.kdsFilter
                contentItem: TvIcon {
                    name: "filter_list"
                    color: kds.filtered ? TvThemeX.colors.primary : TvThemeX.colors.onSurface
                }
                onClicked: categorySheet.openWith(kds.categoryChoices())
            }
            // No room for the clock on a phone: the header keeps its buttons.
            TvText {
                visible: root.width >= 480
                text: kds.clockText
                textStyle: TvThemeX.text.titleMedium
                color: TvThemeX.tv.muted
            }
        }

        // Body: the off message, or the board.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TvEmptyState {
                anchors.centerIn: parent
                width: Math.min(parent.width, 480)
                visible: !kds.enabled
                icon: "soup_kitchen"
                title: L10n.kdsTitle
                body: L10n.kdsOff
            }

            Flickable {
                id: board
                anchors.fill: parent
                visible: kds.enabled
                clip: true
                contentWidth: Math.max(width, row.implicitWidth + 32)
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                readonly property real columnWidth: kds.columnWidth(width)
                // Right to left, the first step stands at the row's far end: start there.
                function showFirstStep() {
                    if (L10n.rightToLeft)
                        contentX = Math.max(0, contentWidth - width)
                }
                onContentWidthChanged: showFirstStep()
                onWidthChanged: showFirstStep()

                Row {
                    id: row
                    x: 16
                    spacing: 12
                    height: board.height - 16
                    Repeater {
                        model: kds.columns
                        delegate: KdsColumn {
                            required property var modelData
                            width: board.columnWidth
                            height: row.height
                            step: modelData
                            onNext: id => kds.next(id, modelData.index)
                            onBack: id => kds.back(id, modelData.index)
                        }
                    }
                }
            }
        }
    }

    // The categories this device shows; only the save button keeps the changes.
    Popup {
        id: categorySheet
        objectName: "kdsCategorySheet"
        parent: Overlay.overlay
        modal: true
        focus: true
        width: Math.min(parent ? parent.width : 480, 480)
        height: Math.min(parent ? parent.height * 0.9 : 600, sheetColumn.implicitHeight + 32)
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        padding: 16

        property var choices: []
        property var picked: []

        function openWith(list) {
            choices = list
            picked = list.filter(c => c.checked).map(c => c.id)
            open()
        }
        function toggle(id, on) {
            const rest = picked.filter(p => p !== id)
            picked = on ? rest.concat([id]) : rest
        }

        ColumnLayout {
            id: sheetColumn
            anchors.fill: parent
            spacing: 4
            // The overlay lies outside the page: it mirrors itself.
            LayoutMirroring.enabled: L10n.rightToLeft
            LayoutMirroring.childrenInherit: true
            TvText {
                text: L10n.kdsFilter
                textStyle: TvThemeX.text.titleMedium
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: checks.implicitHeight
                clip: true
                ColumnLayout {
                    id: checks
                    width: sheetColumn.width
                    CheckBox {
                        objectName: "kdsAllCategories"
                        text: L10n.kdsAll
                        checked: categorySheet.picked.length === 0
                        onClicked: categorySheet.picked = []
                    }
                    Repeater {
                        model: categorySheet.choices
                        delegate: CheckBox {
                            id: categoryCheck
                            required property var modelData
                            text: modelData.name
                            checked: categorySheet.picked.indexOf(modelData.id) >= 0
                            onClicked: categorySheet.toggle(modelData.id, checked)
                            // A category's name is shown as it was typed, never as markup.
                            contentItem: TvText {
                                leftPadding: categoryCheck.indicator.width + categoryCheck.spacing
                                rightPadding: leftPadding
                                text: categoryCheck.text
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
            Button {
                Layout.fillWidth: true
                objectName: "kdsFilterSave"
                highlighted: true
                text: L10n.save
                onClicked: {
                    kds.saveFilter(categorySheet.picked)
                    categorySheet.close()
                }
            }
        }
    }
}
