import QtQuick
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// A page that needs a permission to be seen: without it the page stays in place, blurred and
// out of reach, under a card that asks for a manager's PIN. A PIN opens every wall of the
// permission for the current employee; a tab's wall closes again once the tab is hidden.
Item {
    id: root

    required property var entry
    required property Component page
    property var alive: ({
            "shown": true
        })
    Component.onDestruction: alive.shown = false

    AccessWallState {
        id: wall
        services: App.services
        permission: root.entry.gate.permission
        revokeWhenHidden: root.entry.gate.withdrawnWhileHidden === true
        hidden: !root.visible
    }

    PermissionCheck {
        id: check
    }

    function unlock() {
        const alive = root.alive
        check.requirePermission(root, wall.permission).then(allowed => {
            if (allowed && alive.shown)
                wall.open()
        })
    }

    Item {
        id: content
        anchors.fill: parent
        enabled: !wall.walled
        Accessible.ignored: wall.walled
        Loader {
            anchors.fill: parent
            sourceComponent: root.page
        }
    }

    // The page drawn small, twice, and smoothed back up to its size: a soft blur that follows
    // the page without a shader of its own.
    ShaderEffectSource {
        id: quarter
        width: Math.max(1, Math.round(root.width / 4))
        height: Math.max(1, Math.round(root.height / 4))
        visible: false
        sourceItem: wall.walled ? content : null
        hideSource: wall.walled
        smooth: true
        mipmap: true
    }
    ShaderEffectSource {
        id: sixteenth
        width: Math.max(1, Math.round(root.width / 16))
        height: Math.max(1, Math.round(root.height / 16))
        visible: false
        sourceItem: wall.walled ? quarter : null
        smooth: true
    }
    ShaderEffectSource {
        anchors.fill: parent
        visible: wall.walled
        sourceItem: wall.walled ? sixteenth : null
        smooth: true
    }

    Rectangle {
        objectName: "accessWall"
        anchors.fill: parent
        visible: wall.walled
        color: Qt.rgba(TvThemeX.colors.surface.r, TvThemeX.colors.surface.g, TvThemeX.colors.surface.b, 0.55)

        // Takes every press meant for the page.
        MouseArea {
            anchors.fill: parent
        }

        TvShadow {
            source: card
        }
        TvCard {
            id: card
            anchors.centerIn: parent
            width: Math.min(380, parent.width - 48)
            height: cardColumn.implicitHeight + 48

            ColumnLayout {
                id: cardColumn
                x: 24
                y: 24
                width: card.width - 48
                spacing: 0

                TvIconTile {
                    Layout.alignment: Qt.AlignHCenter
                    icon: "lock"
                    size: 56
                }
                TvText {
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    text: L10n.noAccessTitle
                    textStyle: TvThemeX.text.titleMedium
                    weight: 700
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                TvText {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: L10n.noAccessBody
                    textStyle: TvThemeX.text.bodyMedium
                    color: TvThemeX.tv.muted
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                TvPrimaryButton {
                    objectName: "noAccessManagerPin"
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    label: L10n.noAccessManagerPin
                    trailingIcon: "dialpad"
                    pressAction: () => root.unlock()
                }
                TextActionButton {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: App.router.canPop()
                    label: L10n.back
                    onClicked: App.router.pop()
                }
            }
        }
    }
}
