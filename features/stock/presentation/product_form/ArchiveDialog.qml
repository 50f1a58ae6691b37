import QtQuick
import QtQuick.Controls
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The confirmation before a product leaves the catalogue.
TvFieldDialog {
    id: root

    objectName: "archiveProductDialog"
    title: L10n.archiveProduct
    maxWidth: 440

    // qmllint disable unqualified
    contentComponent: Component {
        TvText {
            horizontalAlignment: Text.AlignLeft
            text: L10n.archiveProductBody
            textStyle: TvThemeX.text.bodyMedium
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        label: L10n.cancel
        onClicked: root.reject()
    }
    Button {
        id: confirm
        objectName: "archiveConfirm"
        implicitHeight: 44
        leftPadding: 20
        rightPadding: 20
        Accessible.name: L10n.archiveProduct
        onClicked: root.accept()
        Keys.onReturnPressed: root.accept()
        Keys.onEnterPressed: root.accept()
        background: Rectangle {
            radius: 8
            color: TvThemeX.tv.danger
            opacity: confirm.down ? 0.85 : 1
        }
        contentItem: TvText {
            text: L10n.archiveProduct
            textStyle: TvThemeX.text.labelLarge
            weight: 600
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
