import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// One stock document ("/bon/:id"): its header, what can still be done with it, its details
// and its lines; the title bar prints it. Follows the document while open.
Item {
    id: root
    objectName: "documentDetailPage"

    property string page
    property string path
    property var arguments: ({})

    readonly property bool wide: width >= 760
    readonly property var typeIcons: ({ entry: "move_to_inbox", exit: "outbox", delivery: "local_shipping", transfer: "swap_horiz" })
    readonly property bool busy: detail.busy
    // What the confirmation dialog runs when accepted.
    property string pending

    DocumentDetailPageState {
        id: detail
        services: App.services
        documentId: root.arguments.documentId || ""
        language: L10n.localeCode
        onDone: message => TvMessenger.done(message)
        onProblem: message => TvMessenger.problem(message)
        onDeleted: App.router.pop()
    }

    PermissionCheck {
        id: permissions
    }

    function ask(action) {
        if (detail.busy)
            return
        permissions.requirePermission(root, "stockDocuments").then(granted => {
            if (!granted)
                return
            root.pending = action
            confirm.title = action === "validate" ? L10n.validateTitle : action === "cancel" ? L10n.cancelDocumentTitle : L10n.deleteDraftTitle
            confirm.body = action === "validate" ? L10n.validateBody : action === "cancel" ? L10n.cancelDocumentBody : ""
            confirm.actionLabel = action === "validate" ? L10n.validate : action === "cancel" ? L10n.cancelDocument : L10n.delete_
            confirm.danger = action !== "validate"
            confirm.withReason = action === "cancel"
            confirm.open()
        })
    }

    function act(action) {
        if (detail.busy)
            return
        if (action !== "edit") {
            root.ask(action)
            return
        }
        // The form takes this page's place.
        const target = detail.editRoute
        App.router.pop()
        App.router.push(target)
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
            spacing: 4
            ToolButton {
                objectName: "pageBack"
                visible: App.router.canPop()
                implicitWidth: 48
                implicitHeight: 48
                Accessible.name: L10n.back
                onClicked: App.router.pop()
                contentItem: TvIcon {
                    name: L10n.rightToLeft ? "arrow_forward" : "arrow_back"
                    size: 24
                    color: TvThemeX.colors.onSurface
                }
            }
            TvText {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.minimumHeight: 48
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                text: detail.title
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "documentPrintButton"
                visible: detail.status === "ready"
                implicitWidth: 48
                implicitHeight: 48
                Accessible.name: L10n.docPrintTitle
                ToolTip.visible: hovered
                ToolTip.text: L10n.docPrintTitle
                onClicked: printSheet.open()
                contentItem: TvIcon {
                    name: "print"
                    size: 24
                    color: TvThemeX.colors.onSurface
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TvSpinner {
                anchors.centerIn: parent
                visible: detail.status === "loading"
            }
            TvText {
                anchors.centerIn: parent
                visible: detail.status === "missing" || detail.status === "failed"
                text: detail.status === "failed" ? L10n.errorUnknown : L10n.noResultsTitle
                textStyle: TvThemeX.text.titleMedium
                color: TvThemeX.tv.muted
            }

            Flickable {
                id: scroller
                anchors.fill: parent
                visible: detail.status === "ready"
                contentHeight: body.implicitHeight + 40
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                GridLayout {
                    id: body
                    x: root.wide ? 24 : Math.max(16, (scroller.width - width) / 2)
                    y: 8
                    width: root.wide ? scroller.width - 48 : Math.min(720, scroller.width - 32)
                    columns: root.wide ? 2 : 1
                    columnSpacing: 16
                    rowSpacing: 16
                    LayoutMirroring.enabled: L10n.rightToLeft
                    LayoutMirroring.childrenInherit: true

                    ColumnLayout {
                        Layout.preferredWidth: root.wide ? 380 : body.width
                        Layout.maximumWidth: root.wide ? 380 : body.width
                        Layout.alignment: Qt.AlignTop
                        spacing: 16

                        // The header: the type, the number, the status and the value.
                        Rectangle {
                            objectName: "documentHeader"
                            Layout.fillWidth: true
                            implicitHeight: header.implicitHeight + 40
                            radius: 16
                            color: TvThemeX.colors.primaryContainer
                            ColumnLayout {
                                id: header
                                anchors.fill: parent
                                anchors.margins: 20
                                spacing: 8
                                TvIconTile {
                                    icon: root.typeIcons[detail.typeName] || "description"
                                    size: 56
                                    strong: true
                                }
                                TvText {
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignLeft
                                    text: detail.title
                                    textStyle: TvThemeX.text.titleMedium
                                }
                                TvText {
                                    objectName: "documentNumber"
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignLeft
                                    text: "\u2066" + detail.number + "\u2069"
                                    textStyle: TvThemeX.text.headlineSmall
                                    weight: 700
                                    color: TvThemeX.colors.primary
                                    font.strikeout: detail.cancelled
                                    elide: Text.ElideRight
                                }
                                DocStatusChip {
                                    status: detail.docStatus
                                }
                                TvText {
                                    objectName: "documentValue"
                                    Layout.fillWidth: true
                                    visible: detail.valueText.length > 0
                                    horizontalAlignment: Text.AlignLeft
                                    text: detail.valueText
                                    textStyle: TvThemeX.text.headlineMedium
                                    weight: 800
                                }
                            }
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            visible: detail.actions.length > 0
                            spacing: 12
                            Repeater {
                                model: detail.actions
                                delegate: TvActionTile {
                                    id: actionTile
                                    required property string modelData
                                    objectName: "documentAction_" + actionTile.modelData
                                    Layout.fillWidth: true
                                    icon: actionTile.modelData === "validate" ? "check" : actionTile.modelData === "edit" ? "edit" : actionTile.modelData === "delete" ? "delete" : "undo"
                                    label: actionTile.modelData === "validate" ? L10n.validate : actionTile.modelData === "edit" ? L10n.edit : actionTile.modelData === "delete" ? L10n.delete_ : L10n.cancelDocument
                                    danger: actionTile.modelData === "delete" || actionTile.modelData === "cancel"
                                    tapAction: () => root.act(actionTile.modelData)
                                }
                            }
                        }

                        TvCard {
                            Layout.fillWidth: true
                            implicitHeight: infoColumn.implicitHeight + 16
                            ColumnLayout {
                                id: infoColumn
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.top: parent.top
                                anchors.topMargin: 8
                                spacing: 0
                                Repeater {
                                    model: detail.info
                                    delegate: RowLayout {
                                        id: infoRow
                                        required property var modelData
                                        Layout.fillWidth: true
                                        Layout.leftMargin: 16
                                        Layout.rightMargin: 16
                                        Layout.minimumHeight: 56
                                        spacing: 16
                                        TvIcon {
                                            name: infoRow.modelData.icon
                                            size: 22
                                            color: TvThemeX.tv.muted
                                        }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 0
                                            TvText {
                                                Layout.fillWidth: true
                                                horizontalAlignment: Text.AlignLeft
                                                text: infoRow.modelData.caption
                                                textStyle: TvThemeX.text.labelSmall
                                                color: TvThemeX.tv.muted
                                            }
                                            TvText {
                                                Layout.fillWidth: true
                                                horizontalAlignment: Text.AlignLeft
                                                text: infoRow.modelData.value
                                                textStyle: TvThemeX.text.bodyLarge
                                                wrapMode: Text.Wrap
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 8
                        TvSectionTitle {
                            Layout.fillWidth: true
                            text: detail.linesTitle
                        }
                        TvCard {
                            Layout.fillWidth: true
                            implicitHeight: linesColumn.implicitHeight
                            ColumnLayout {
                                id: linesColumn
                                anchors.left: parent.left
                                anchors.right: parent.right
                                spacing: 0
                                Repeater {
                                    model: detail.lines
                                    delegate: ItemDelegate {
                                        id: lineRow
                                        required property var modelData
                                        required property int index
                                        Layout.fillWidth: true
                                        implicitHeight: 68
                                        onClicked: App.router.push(lineRow.modelData.productRoute)
                                        contentItem: RowLayout {
                                            spacing: 12
                                            ProductAvatar {
                                                name: lineRow.modelData.name
                                                imagePath: lineRow.modelData.imagePath
                                                size: 44
                                            }
                                            ColumnLayout {
                                                Layout.fillWidth: true
                                                spacing: 2
                                                TvText {
                                                    Layout.fillWidth: true
                                                    horizontalAlignment: Text.AlignLeft
                                                    text: lineRow.modelData.name
                                                    textStyle: TvThemeX.text.bodyLarge
                                                    elide: Text.ElideRight
                                                }
                                                TvText {
                                                    Layout.fillWidth: true
                                                    horizontalAlignment: Text.AlignLeft
                                                    text: lineRow.modelData.qty
                                                    textStyle: TvThemeX.text.bodyMedium
                                                    weight: 700
                                                }
                                            }
                                            TvText {
                                                visible: lineRow.modelData.amount.length > 0
                                                text: lineRow.modelData.amount
                                                textStyle: TvThemeX.text.titleSmall
                                                weight: 700
                                                color: TvThemeX.colors.primary
                                            }
                                        }
                                        Rectangle {
                                            visible: lineRow.index > 0
                                            anchors.top: parent.top
                                            anchors.left: parent.left
                                            anchors.right: parent.right
                                            anchors.leftMargin: 68
                                            height: 1
                                            color: TvThemeX.tv.line
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    DocumentConfirmDialog {
        id: confirm
        parent: Overlay.overlay
        onAccepted: {
            if (root.pending === "validate")
                detail.validate()
            else if (root.pending === "cancel")
                detail.cancel(confirm.reason)
            else if (root.pending === "delete")
                detail.removeDraft()
        }
    }

    DocumentPrintSheet {
        id: printSheet
        parent: Overlay.overlay
        detail: detail
    }
}
