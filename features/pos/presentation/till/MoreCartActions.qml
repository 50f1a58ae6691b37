import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.L10n
import Talvorin.Pos

// The row above the charge button: the park button while parking is on (the café's send-order
// button joins it in café mode, once café orders are built).
RowLayout {
    id: root

    signal parkRequested

    visible: parked.enabled
    spacing: 12

    ParkedSheetState {
        id: parked
        services: App.services
    }

    Button {

        font.capitalization: Font.MixedCase
        objectName: "parkButton"
        Layout.fillWidth: true
        visible: parked.enabled
        enabled: parked.canPark
        text: L10n.parkButton
        icon.source: ""
        onClicked: root.parkRequested()
    }
}
