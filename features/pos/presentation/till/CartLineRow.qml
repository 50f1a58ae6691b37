pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Stock
import Talvorin.Theme
import Talvorin.Widgets

// One cart line: its picture (wide rows), name, note and amounts, the quantity stepper and the
// remove button. A swipe either way removes it.
SwipeDelegate {
    id: row

    required property var modelData
    readonly property bool narrow: width < 320

    signal remove(string key)
    signal minus(string key)
    signal plus(string key)
    signal editQty(string key)
    signal openMenu(string key)

    height: Math.max(64, implicitContentHeight + 16)
    padding: 0
    swipe.onCompleted: row.remove(row.modelData.key)

    swipe.left: removeBehind
    swipe.right: removeBehind
    Component {
        id: removeBehind
        Rectangle {
            width: row.width
            height: row.height
            color: TvThemeX.colors.errorContainer
            TvIcon {
                anchors.verticalCenter: parent.verticalCenter
                x: row.swipe.position > 0 ? 16 : parent.width - width - 16
                name: "delete"
                color: TvThemeX.colors.error
            }
        }
    }

    background: Rectangle {
        color: TvThemeX.colors.surface
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: TvThemeX.tv.line
        }
    }

    component StepButton: TvPressable {
        id: step
        property string iconName
        property var action: null
        implicitWidth: 36
        implicitHeight: 36
        tapAction: () => step.action()
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: TvThemeX.colors.primaryContainer
        }
        TvIcon {
            anchors.centerIn: parent
            name: step.iconName
            size: 18
            color: TvThemeX.colors.onPrimaryContainer
        }
    }

    contentItem: RowLayout {
        spacing: row.narrow ? 6 : 10
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true

        ProductAvatar {
            visible: !row.narrow
            Layout.leftMargin: 12
            size: 40
            name: row.modelData.name
            imagePath: row.modelData.imagePath
        }
        TvPressable {
            Layout.fillWidth: true
            Layout.leftMargin: row.narrow ? 12 : 0
            implicitWidth: 80
            tapAction: () => row.openMenu(row.modelData.key)
            Accessible.name: row.modelData.name
            Column {
                width: parent.width
                TvText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: row.modelData.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textStyle: TvThemeX.text.bodyMedium
                    weight: 600
                }
                TvText {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    visible: row.modelData.note.length > 0
                    text: "» " + row.modelData.note
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.italic: true
                    textStyle: TvThemeX.text.bodySmall
                    color: TvThemeX.tv.muted
                }
                Row {
                    spacing: 0
                    TvText {
                        visible: row.modelData.hasDiscount
                        text: row.modelData.gross + "  "
                        font.strikeout: true
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.muted
                    }
                    TvText {
                        text: row.modelData.total
                        textStyle: TvThemeX.text.bodySmall
                        weight: 600
                        color: TvThemeX.colors.primary
                    }
                    TvText {
                        visible: row.modelData.hasDiscount
                        text: row.modelData.discount
                        textStyle: TvThemeX.text.bodySmall
                        weight: 600
                        color: TvThemeX.colors.error
                    }
                }
            }
        }
        StepButton {
            iconName: "remove"
            action: () => row.minus(row.modelData.key)
        }
        TvPressable {
            implicitWidth: 52
            implicitHeight: 36
            Layout.preferredWidth: 52
            Layout.preferredHeight: 36
            tapAction: () => row.editQty(row.modelData.key)
            Accessible.name: row.modelData.qty
            TvText {
                anchors.centerIn: parent
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: row.modelData.qty
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                textStyle: TvThemeX.text.bodyMedium
                weight: 700
            }
        }
        StepButton {
            objectName: "cartPlus"
            iconName: "add"
            action: () => row.plus(row.modelData.key)
        }
        ToolButton {
            Layout.rightMargin: 4
            implicitWidth: row.narrow ? 32 : 40
            ToolTip.visible: hovered
            ToolTip.text: L10n.remove
            Accessible.name: L10n.remove
            onClicked: row.remove(row.modelData.key)
            contentItem: TvIcon {
                name: "delete_outline"
                size: 20
                color: TvThemeX.colors.error
            }
        }
    }
}
