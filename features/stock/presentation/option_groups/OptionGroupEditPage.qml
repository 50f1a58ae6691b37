import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// qmllint disable deferred-property-id

// The option group editor, over the whole window: the name, the linked products, the options
// (added, edited and reordered by their handles), the choice type and, for a stored group, its
// deletion. Nothing is written before the save; the close button and Esc leave without saving.
Popup {
    id: root
    objectName: "optionGroupEditPage"

    // The group's map from the list ({id, name, multiple, options}), or null for a new group.
    property var group: null

    Material.theme: TvThemeX.dark ? Material.Dark : Material.Light
    Material.primary: TvThemeX.colors.primary
    Material.accent: TvThemeX.colors.primary
    Material.background: TvThemeX.colors.surface
    Material.foreground: TvThemeX.colors.onSurface
    font: TvThemeX.text.bodyMedium.font

    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    onOpened: nameField.input.forceActiveFocus()

    OptionGroupEditPageState {
        id: editor
        services: App.services
        language: L10n.localeCode
        Component.onCompleted: start(root.group)
        onClosed: root.close()
    }

    function save() {
        if (editor.canSave)
            editor.save()
    }

    // The option dialog for that position (-1 for a new option).
    function editOption(position) {
        optionDialog.openFor(position, editor.optionDialogTexts(position))
    }

    // The confirmation of the deletion; a yes archives the group.
    function askDelete() {
        if (editor.stored && !editor.busy)
            deleteDialog.ask()
    }

    property Component pickerComponent: null

    function pickProducts() {
        if (!editor.linksLoaded)
            return
        if (!root.pickerComponent)
            root.pickerComponent = Qt.createComponent("ProductsPickerSheet.qml")
        const sheet = root.pickerComponent.createObject(root.parent, { "ids": editor.ids })
        if (!sheet) {
            console.warn(root.pickerComponent.errorString())
            return
        }
        sheet.finished.connect(ids => {
            if (ids !== null && ids !== undefined && root.visible)
                editor.setIds(ids)
            sheet.destroy()
        })
        sheet.open()
    }

    Shortcut {
        sequences: ["Ctrl+S", "Ctrl+Return", "Ctrl+Enter"]
        enabled: root.opened && editor.canSave
        onActivated: root.save()
    }

    enter: Transition {
        NumberAnimation {
            property: "y"
            from: root.parent ? root.parent.height * 0.08 : 0
            to: 0
            duration: TvMotion.reduced ? 0 : 200
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: TvMotion.reduced ? 0 : 150
        }
    }

    background: Rectangle {
        color: TvThemeX.tv.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true

        // The title bar: close, the title, save.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
            Layout.minimumHeight: 56
            spacing: 4
            ToolButton {
                objectName: "optionGroupClose"
                implicitWidth: 48
                implicitHeight: 48
                ToolTip.visible: hovered
                ToolTip.text: L10n.close
                Accessible.name: L10n.close
                onClicked: root.close()
                contentItem: TvIcon {
                    name: "close"
                    size: 24
                    color: TvThemeX.colors.onSurface
                }
            }
            TvText {
                objectName: "optionGroupTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: editor.title
                textStyle: TvThemeX.text.titleLarge
                weight: 700
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            TextActionButton {
                objectName: "optionGroupSave"
                label: L10n.save
                iconName: "check"
                enabled: editor.canSave
                onClicked: root.save()
            }
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: form.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: form
                width: Math.min(scroller.width - 32, 640)
                x: (scroller.width - width) / 2
                y: 8
                spacing: 8

                TvSectionTitle {
                    Layout.fillWidth: true
                    text: L10n.name
                }
                TvTextField {
                    id: nameField
                    objectName: "optionGroupName"
                    Layout.fillWidth: true
                    text: editor.name
                    hint: L10n.optionGroupNameHint
                    textCapitalization: "sentences"
                    // option_groups.name
                    maximumLength: 80
                    textInputAction: "next"
                    onEdited: text => editor.name = text
                    onSubmitted: root.save()
                }

                TvSectionTitle {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: L10n.optionLinkedProducts
                }
                ChoiceCard {
                    objectName: "optionLinkedRow"
                    Layout.fillWidth: true
                    enabled: editor.linksLoaded
                    title: editor.linkedText
                    trailingIcon: L10n.rightToLeft ? "chevron_left" : "chevron_right"
                    onClicked: root.pickProducts()
                }

                TvSectionTitle {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: L10n.optionsTitle
                }
                Button {
                    id: addButton
                    objectName: "optionAdd"
                    Layout.fillWidth: true
                    implicitHeight: 48
                    flat: true
                    Accessible.name: L10n.optionAdd
                    onClicked: root.editOption(-1)
                    Keys.onReturnPressed: root.editOption(-1)
                    Keys.onEnterPressed: root.editOption(-1)
                    background: Rectangle {
                        radius: 10
                        color: addButton.down ? TvThemeX.colors.primaryContainer : "transparent"
                        border.width: addButton.visualFocus ? 2 : 1
                        border.color: addButton.visualFocus ? TvThemeX.colors.primary : Qt.rgba(TvThemeX.colors.primary.r, TvThemeX.colors.primary.g, TvThemeX.colors.primary.b, 0.5)
                    }
                    contentItem: Item {
                        implicitHeight: addRow.implicitHeight
                        RowLayout {
                            id: addRow
                            anchors.centerIn: parent
                            spacing: 8
                            TvIcon {
                                name: "add"
                                size: 20
                                color: TvThemeX.colors.primary
                            }
                            TvText {
                                text: L10n.optionAdd
                                textStyle: TvThemeX.text.labelLarge
                                weight: 600
                                color: TvThemeX.colors.primary
                                maximumLineCount: 1
                            }
                        }
                    }
                }

                // The options; the page scrolls, not the list.
                Column {
                    id: optionList
                    objectName: "optionList"
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        id: optionRepeater
                        model: editor.options
                        // qmllint disable unqualified
                        delegate: OptionCard {
                            id: optionDelegate
                            required property var modelData
                            required property int index
                            width: optionList.width
                            option: optionDelegate.modelData
                            position: optionDelegate.index
                        }
                        // qmllint enable unqualified
                    }
                }

                TvSectionTitle {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    text: L10n.optionSelectionType
                }
                ChoiceCard {
                    objectName: "optionMultipleCard"
                    Layout.fillWidth: true
                    title: L10n.optionMultiple
                    subtitle: L10n.optionMultipleHint
                    radio: true
                    checked: editor.multiple
                    onClicked: editor.multiple = true
                }
                ChoiceCard {
                    objectName: "optionSingleCard"
                    Layout.fillWidth: true
                    title: L10n.optionSingle
                    subtitle: L10n.optionSingleHint
                    radio: true
                    checked: !editor.multiple
                    onClicked: editor.multiple = false
                }

                TvBanner {
                    objectName: "optionGroupError"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: editor.errorText.length > 0
                    tone: TvBannerTone.error
                    text: editor.errorText
                }

                TextActionButton {
                    objectName: "optionGroupDelete"
                    Layout.topMargin: 8
                    Layout.alignment: Qt.AlignHCenter
                    visible: editor.stored
                    enabled: !editor.busy
                    danger: true
                    iconName: "delete"
                    label: L10n.optionGroupDelete
                    onClicked: root.askDelete()
                }
            }
        }
    }

    OptionDialog {
        id: optionDialog
        parent: Overlay.overlay
        onAnswered: (position, answer) => editor.applyOptionDialog(position, answer)
    }

    OptionGroupDeleteDialog {
        id: deleteDialog
        parent: Overlay.overlay
        onAnswer: yes => {
            if (yes)
                editor.remove()
        }
    }

    // The components below reach the editor's ids.
    // qmllint disable unqualified

    // A card row: a radio mark (for the choice type), a title with an optional line under it, and
    // an optional icon at the end.
    component ChoiceCard: ItemDelegate {
        id: choice
        property string title
        property string subtitle
        property bool radio: false
        property string trailingIcon

        padding: 0
        implicitHeight: Math.max(60, choiceRow.implicitHeight + 20)
        opacity: enabled ? 1 : 0.6
        Accessible.name: choice.title
        Accessible.checkable: choice.radio
        Accessible.checked: choice.checked
        Keys.onReturnPressed: choice.clicked()
        Keys.onEnterPressed: choice.clicked()

        background: TvCard {
            border.width: choice.visualFocus ? 2 : TvThemeX.controls.cardBorderWidth
            border.color: choice.visualFocus ? TvThemeX.colors.primary : TvThemeX.controls.cardBorder
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: TvThemeX.colors.onSurface
                opacity: choice.down ? 0.08 : choice.hovered ? 0.04 : 0
            }
        }
        contentItem: RowLayout {
            id: choiceRow
            LayoutMirroring.enabled: L10n.rightToLeft
            LayoutMirroring.childrenInherit: true
            spacing: 12
            TvIcon {
                Layout.leftMargin: 16
                visible: choice.radio
                name: choice.checked ? "radio_button_checked" : "radio_button_unchecked"
                size: 24
                color: choice.checked ? TvThemeX.colors.primary : TvThemeX.tv.muted
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: choice.radio ? 0 : 16
                spacing: 2
                TvText {
                    Layout.fillWidth: true
                    text: choice.title
                    textStyle: TvThemeX.text.bodyLarge
                    weight: 600
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                TvText {
                    Layout.fillWidth: true
                    visible: choice.subtitle.length > 0
                    text: choice.subtitle
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                }
            }
            TvIcon {
                Layout.rightMargin: 12
                visible: choice.trailingIcon.length > 0
                name: choice.trailingIcon
                size: 24
                color: TvThemeX.tv.muted
            }
        }
    }

    // One option: the drag handle at the start, its name and price, a chevron. Dropped on
    // another card's place it moves there; Up and Down on the handle move it by one.
    component OptionCard: Item {
        id: optionCard
        property var option: ({})
        property int position: 0
        readonly property real step: height + optionList.spacing

        objectName: "optionCard"
        implicitHeight: 64
        z: drag.active ? 2 : 0

        function dropAt(offset) {
            const moved = Math.round(offset / optionCard.step)
            const count = optionRepeater.count
            const target = Math.max(0, Math.min(count - 1, optionCard.position + moved))
            if (target > optionCard.position)
                editor.moveOption(optionCard.position, target + 1)
            else if (target < optionCard.position)
                editor.moveOption(optionCard.position, target)
        }

        ItemDelegate {
            id: optionBody
            width: parent.width
            height: parent.height
            y: drag.active ? drag.activeTranslation.y : 0
            padding: 0
            Accessible.name: optionCard.option.name || ""
            onClicked: root.editOption(optionCard.position)
            Keys.onReturnPressed: root.editOption(optionCard.position)
            Keys.onEnterPressed: root.editOption(optionCard.position)

            background: TvCard {
                border.width: optionBody.visualFocus || drag.active ? 2 : TvThemeX.controls.cardBorderWidth
                border.color: optionBody.visualFocus || drag.active ? TvThemeX.colors.primary : TvThemeX.controls.cardBorder
                Rectangle {
                    anchors.fill: parent
                    radius: parent.radius
                    color: TvThemeX.colors.onSurface
                    opacity: optionBody.down ? 0.08 : optionBody.hovered ? 0.04 : 0
                }
            }
            contentItem: RowLayout {
                LayoutMirroring.enabled: L10n.rightToLeft
                LayoutMirroring.childrenInherit: true
                spacing: 8
                // The handle: dragged with the pointer, or moved with Up and Down.
                Item {
                    id: handle
                    objectName: "optionHandle"
                    Layout.fillHeight: true
                    Layout.preferredWidth: 48
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Grip
                    Keys.onUpPressed: editor.moveOption(optionCard.position, optionCard.position - 1)
                    Keys.onDownPressed: editor.moveOption(optionCard.position, optionCard.position + 2)
                    Rectangle {
                        anchors.centerIn: parent
                        width: 36
                        height: 36
                        radius: 8
                        color: "transparent"
                        border.width: handle.activeFocus ? 2 : 0
                        border.color: TvThemeX.colors.primary
                    }
                    TvIcon {
                        anchors.centerIn: parent
                        name: "drag_indicator"
                        size: 24
                        color: TvThemeX.tv.muted
                    }
                    DragHandler {
                        id: drag
                        target: null
                        xAxis.enabled: false
                        onActiveChanged: {
                            if (!active)
                                optionCard.dropAt(drag.activeTranslation.y)
                        }
                    }
                    HoverHandler {
                        cursorShape: Qt.SizeAllCursor
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    TvText {
                        Layout.fillWidth: true
                        text: optionCard.option.name || ""
                        textStyle: TvThemeX.text.bodyLarge
                        weight: 600
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    TvText {
                        Layout.fillWidth: true
                        text: optionCard.option.priceText || ""
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.muted
                        horizontalAlignment: Text.AlignLeft
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                TvIcon {
                    Layout.rightMargin: 12
                    name: L10n.rightToLeft ? "chevron_left" : "chevron_right"
                    size: 24
                    color: TvThemeX.tv.muted
                }
            }
        }
    }
    // qmllint enable unqualified
}
