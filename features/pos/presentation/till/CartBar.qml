import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Pos
import Talvorin.Theme
import Talvorin.Widgets

// The narrow layout's bottom bar: the number of lines (opening the cart in a sheet) and the
// charge button; nothing while the cart is empty.
Rectangle {
    id: root

    signal cartRequested
    signal parkRequested
    signal chargeRequested

    CartPanelState {
        id: cart
        services: App.services
    }

    visible: cart.hasLines
    implicitHeight: visible ? column.implicitHeight + 16 : 0
    color: TvThemeX.colors.surface

    Rectangle {
        width: parent.width
        height: 1
        color: TvThemeX.tv.line
    }

    ColumnLayout {
        id: column
        x: 12
        y: 8
        width: parent.width - 24
        spacing: 8
        MoreCartActions {
            Layout.fillWidth: true
            onParkRequested: root.parkRequested()
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            // Its own label, measured in the face it is drawn in, so that the count always
            // reads whole; the charge button takes what is left.
            Button {
                id: items
                objectName: "cartBarItems"
                font.capitalization: Font.MixedCase
                Layout.fillWidth: false
                Layout.minimumWidth: implicitWidth
                Layout.preferredWidth: implicitWidth
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                leftPadding: 16
                rightPadding: 16
                text: cart.itemsLabel
                contentItem: TvText {
                    text: items.text
                    textStyle: TvThemeX.text.labelLarge
                    color: TvThemeX.colors.primary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: root.cartRequested()
            }
            TvPrimaryButton {
                objectName: "cartBarCharge"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: cart.chargeLabel
                pressAction: () => root.chargeRequested()
            }
        }
    }
}
