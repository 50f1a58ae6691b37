pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Registers
import Talvorin.Theme
import Talvorin.Widgets

// In front of the till: while the shop works with several registers and none is chosen on
// this device, it asks which one; otherwise the till shows. The only register open to the
// employee is taken without asking. Registers that cannot be read show the failure, never the
// till without a register.
Item {
    id: root

    required property var entry
    required property Component page

    RegisterGateState {
        id: gate
        services: App.services
    }

    Loader {
        anchors.fill: parent
        active: gate.view === "till"
        sourceComponent: root.page
    }

    Rectangle {
        objectName: "registerGate"
        anchors.fill: parent
        visible: gate.view !== "till"
        color: TvThemeX.tv.background
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true

        TvText {
            id: title
            x: 24
            y: 20
            width: parent.width - 48
            text: L10n.navPos
            textStyle: TvThemeX.text.headlineSmall
            weight: 700
            elide: Text.ElideRight
        }

        TvSpinner {
            anchors.centerIn: parent
            visible: gate.view === "loading"
        }

        TvEmptyState {
            anchors.centerIn: parent
            width: Math.min(424, parent.width - 32)
            visible: gate.view === "none"
            icon: "lock"
            title: L10n.registerPick
            body: L10n.registerNone
        }

        // The registers could not be read: no way on to the till.
        TvEmptyState {
            objectName: "registerGateFailed"
            anchors.centerIn: parent
            width: Math.min(424, parent.width - 32)
            visible: gate.view === "failed"
            icon: "error_outline"
            title: L10n.registerPick
            body: L10n.errorUnknown
        }

        Flickable {
            id: scroller
            anchors.top: title.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: gate.view === "pick"
            contentWidth: width
            contentHeight: Math.max(height, pick.implicitHeight + 48)
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ColumnLayout {
                id: pick
                width: scroller.width - 32
                x: 16
                y: Math.max(24, (scroller.height - implicitHeight) / 2 - 24)
                spacing: 0

                TvText {
                    Layout.fillWidth: true
                    text: L10n.registerPick
                    textStyle: TvThemeX.text.titleLarge
                    weight: 700
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                TvText {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    text: L10n.registerPickHint
                    textStyle: TvThemeX.text.bodyMedium
                    color: TvThemeX.tv.muted
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }

                // The tiles in centred rows.
                Column {
                    id: tiles
                    readonly property int perRow: Math.max(1, Math.floor((pick.width + 16) / (220 + 16)))
                    readonly property var rows: {
                        const out = []
                        const all = gate.tiles
                        for (let i = 0; i < all.length; i += perRow)
                            out.push(all.slice(i, i + perRow))
                        return out
                    }
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    spacing: 16
                    Repeater {
                        model: tiles.rows
                        Row {
                            id: tileRow
                            required property var modelData
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 16
                            Repeater {
                                model: tileRow.modelData
                                RegisterTile {
                                    required property var modelData
                                    objectName: "registerTile"
                                    name: modelData.name
                                    depotName: modelData.depotName
                                    tapAction: () => gate.choose(modelData.id)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
