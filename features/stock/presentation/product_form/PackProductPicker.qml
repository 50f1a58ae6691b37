import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// The pack's component picker: a search over the products the pack may take; a tap closes
// its popup with that product's id.
Item {
    id: root

    property PackPickerState picker: null
    // 70 % of the window's height.
    property real roomHeight: 600

    implicitWidth: 560
    implicitHeight: roomHeight

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        TvTextField {
            id: search
            objectName: "packSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            icon: "search"
            hint: L10n.packAdd
            textInputAction: "done"
            text: root.picker ? root.picker.query : ""
            onEdited: text => {
                if (root.picker)
                    root.picker.query = text
            }
            Component.onCompleted: input.forceActiveFocus()
        }

        ListView {
            id: list
            objectName: "packCandidates"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.picker ? root.picker.rows : []
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                id: row
                required property var modelData
                objectName: "packCandidate"
                // qmllint disable unqualified
                width: list.width
                // qmllint enable unqualified
                implicitHeight: modelData.barcode.length > 0 ? 64 : 52
                leftPadding: 24
                rightPadding: 24
                Accessible.name: modelData.name
                // qmllint disable unqualified
                onClicked: TvPopups.closePopup(root, modelData.id)
                // qmllint enable unqualified
                contentItem: ColumnLayout {
                    spacing: 2
                    TvText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: row.modelData.name
                        textStyle: TvThemeX.text.bodyLarge
                        elide: Text.ElideRight
                    }
                    TvText {
                        Layout.fillWidth: true
                        visible: row.modelData.barcode.length > 0
                        horizontalAlignment: L10n.rightToLeft ? Text.AlignRight : Text.AlignLeft
                        text: row.modelData.barcode
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.muted
                        LayoutMirroring.enabled: false
                    }
                }
            }
            TvText {
                anchors.centerIn: parent
                visible: list.count === 0
                text: L10n.packNoProduct
                textStyle: TvThemeX.text.bodyMedium
                color: TvThemeX.tv.muted
            }
        }
    }
}
