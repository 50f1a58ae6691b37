pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// The rules while the password is empty, then three bars and the level's word.
ColumnLayout {
    id: root

    property string password
    // The texts of the rules and of the three levels.
    property string rulesText: L10n.passwordRules
    property string weakText: L10n.passwordStrengthWeak
    property string mediumText: L10n.passwordStrengthMedium
    property string strongText: L10n.passwordStrengthStrong

    readonly property int level: TvFields.passwordStrength(password)
    readonly property int filledBars: password.length === 0 ? 0 : level + 1
    readonly property color levelColor: level === 0 ? TvThemeX.tv.danger : level === 1 ? TvThemeX.tv.warning : TvThemeX.tv.success

    spacing: 6

    TvText {
        Layout.fillWidth: true
        Layout.topMargin: 6
        visible: root.password.length === 0
        text: root.rulesText
        textStyle: TvThemeX.text.bodySmall
        wrapMode: Text.Wrap
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: root.password.length > 0
        spacing: 6

        Repeater {
            model: 3
            Rectangle {
                required property int index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 5
                radius: 2.5
                color: index < root.filledBars ? root.levelColor : TvThemeX.tv.line
                Behavior on color {
                    ColorAnimation {
                        duration: 220
                    }
                }
            }
        }

        TvText {
            objectName: "strengthLabel"
            Layout.leftMargin: 4
            text: root.level === 0 ? root.weakText : root.level === 1 ? root.mediumText : root.strongText
            textStyle: TvThemeX.text.labelMedium
            color: root.levelColor
        }
    }
}
