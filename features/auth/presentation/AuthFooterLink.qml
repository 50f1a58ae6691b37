import QtQuick
import Talvorin.Theme

// The line under a form: a question in a muted colour, then the link that answers it; on two
// lines when it does not fit on one.
Item {
    id: root

    property string text
    property string action

    signal activated

    readonly property bool fits: question.implicitWidth + link.implicitWidth + 4 <= width

    implicitHeight: grid.implicitHeight

    Grid {
        id: grid
        anchors.horizontalCenter: parent.horizontalCenter
        columns: root.fits ? 2 : 1
        columnSpacing: 4
        horizontalItemAlignment: Grid.AlignHCenter
        verticalItemAlignment: Grid.AlignVCenter

        TvText {
            id: question
            width: Math.min(implicitWidth, root.width)
            text: root.text
            textStyle: TvThemeX.text.bodyMedium
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        AuthLinkButton {
            id: link
            objectName: "footerLink"
            text: root.action
            onClicked: root.activated()
        }
    }
}
