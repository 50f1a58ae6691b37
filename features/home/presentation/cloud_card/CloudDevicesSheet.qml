import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The account's devices; the owner may remove a device that is neither this one nor removed.
TvFieldDialog {
    id: root
    objectName: "cloudDevicesSheet"

    property var rows: []
    signal revokeWanted(string id)

    title: L10n.cloudDevices
    maxWidth: 520
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // qmllint disable unqualified
    contentComponent: Component {
        ColumnLayout {
            spacing: 4
            Repeater {
                model: root.rows
                RowLayout {
                    id: row
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 12
                    TvIcon {
                        name: row.modelData.icon === "web" ? "language" : row.modelData.icon === "ios" ? "phone_iphone" : "phone_android"
                        size: 24
                        color: TvThemeX.colors.primary
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        TvText {
                            horizontalAlignment: Text.AlignLeft
                            Layout.fillWidth: true
                            text: row.modelData.title
                            textFormat: Text.PlainText
                            textStyle: TvThemeX.text.titleSmall
                            weight: 600
                            elide: Text.ElideRight
                        }
                        TvText {
                            horizontalAlignment: Text.AlignLeft
                            Layout.fillWidth: true
                            text: row.modelData.subtitle
                            textFormat: Text.PlainText
                            textStyle: TvThemeX.text.bodySmall
                            color: TvThemeX.tv.muted
                            elide: Text.ElideRight
                        }
                    }
                    TextActionButton {
                        visible: row.modelData.canRevoke
                        danger: true
                        label: L10n.cloudRevoke
                        onClicked: {
                            root.close()
                            root.revokeWanted(row.modelData.id)
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        label: L10n.close
        onClicked: root.close()
    }
}
