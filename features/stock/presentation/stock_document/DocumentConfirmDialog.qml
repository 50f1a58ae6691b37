import QtQuick
import QtQuick.Controls
import Talvorin.Employees
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The yes / no question before a stock document action; the cancellation also takes a reason.
TvFieldDialog {
    id: root

    property string body
    property string actionLabel
    property bool danger: false
    property bool withReason: false
    property string reason

    objectName: "documentConfirmDialog"
    maxWidth: 440
    onAboutToShow: root.reason = ""

    // qmllint disable unqualified
    contentComponent: Component {
        Column {
            spacing: 12
            TvText {
                width: parent.width
                visible: root.body.length > 0
                horizontalAlignment: Text.AlignLeft
                text: root.body
                textStyle: TvThemeX.text.bodyMedium
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
            TextField {
                objectName: "cancelReasonField"
                width: parent.width
                visible: root.withReason
                placeholderText: L10n.cancelReasonHint
                text: root.reason
                onTextEdited: root.reason = text
                onAccepted: root.accept()
            }
        }
    }
    // qmllint enable unqualified

    TextActionButton {
        label: L10n.cancel
        onClicked: root.reject()
    }
    Button {
        id: confirm
        objectName: "documentConfirm"
        implicitHeight: 44
        leftPadding: 20
        rightPadding: 20
        Accessible.name: root.actionLabel
        onClicked: root.accept()
        Keys.onReturnPressed: root.accept()
        Keys.onEnterPressed: root.accept()
        background: Rectangle {
            radius: 8
            color: root.danger ? TvThemeX.tv.danger : TvThemeX.colors.primary
            opacity: confirm.down ? 0.85 : 1
        }
        contentItem: TvText {
            text: root.actionLabel
            textStyle: TvThemeX.text.labelLarge
            weight: 600
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
