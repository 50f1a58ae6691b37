import QtQuick
import QtQuick.Controls
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// A hidden password with a button that shows or hides it, and an optional meter under it.
TvTextField {
    id: root

    // A password being created (autofill "newPassword") rather than typed to sign in.
    property bool isNew: false
    property Component meter: null
    // The tooltips of the eye button.
    property string showText: L10n.showPassword
    property string hideText: L10n.hidePassword
    property bool hidden: true

    icon: "lock"
    keyboardType: "visiblePassword"
    textCapitalization: "none"
    obscureText: hidden
    autofillHints: [isNew ? "newPassword" : "password"]
    below: meter

    // The field's Loader makes the decoration in this file's context, where root is known.
    // qmllint disable unqualified
    suffix: Component {
        ToolButton {
            objectName: "passwordToggle"
            implicitWidth: 40
            implicitHeight: 40
            padding: 0
            ToolTip.visible: hovered
            ToolTip.text: root.hidden ? root.showText : root.hideText
            Accessible.name: root.hidden ? root.showText : root.hideText
            onClicked: root.hidden = !root.hidden

            contentItem: TvIcon {
                name: root.hidden ? "visibility" : "visibility_off"
                size: 22
                color: TvThemeX.tv.muted
            }
        }
    }
    // qmllint enable unqualified
}
