import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.Theme
import Talvorin.Widgets

// The labelled input of every form: the label, 6 pixels, the filled input box, then below.
// It checks itself with validator each time it loses focus and when validate() is called.
// Phone and e-mail inputs (and textDirection "ltr") are written left to right in every
// language, their decorations too.
ColumnLayout {
    id: root

    property string label
    property alias text: input.text
    property string hint
    // A Material icon name shown at the start inside the box, unless prefix is given.
    property string icon
    property Component prefix: null
    property Component suffix: null
    // A function of the text giving the error to show, or an empty or null value.
    property var validator: null
    // "text", "decimal", "phone", "email", "url" or "visiblePassword".
    property string keyboardType: "text"
    // "next" moves to the next field on Enter, "done" leaves the field.
    property string textInputAction: "next"
    property bool obscureText: false
    // Kept for the platforms that fill forms; Linux desktops have no such service.
    property var autofillHints: []
    // A function (previous text, new text) giving the text to keep.
    property var inputFormatter: null
    // "none", "words", "sentences" or "characters".
    property string textCapitalization: "sentences"
    // "ltr", "rtl", or empty to follow the surroundings.
    property string textDirection: ""
    property bool readOnly: false
    // The most characters the field takes, the length its table's column allows (32767: none).
    property alias maximumLength: input.maximumLength
    property Component below: null

    readonly property string errorText: priv.error
    readonly property bool leftToRight: textDirection === "ltr" || keyboardType === "phone" || keyboardType === "email"
    readonly property alias input: input

    signal submitted(string text)
    signal edited(string text)
    signal tapped

    function validate() {
        const check = root.validator
        const answer = typeof check === "function" ? check(input.text) : null
        priv.error = answer ? String(answer) : ""
        return priv.error === ""
    }

    spacing: 0

    QtObject {
        id: priv
        property string error: ""
        property string lastText: ""
        property bool hadFocus: false
    }

    // A field starts afresh when the interface language changes.
    Connections {
        target: TvThemeX
        function onLanguageChanged() {
            priv.error = ""
        }
    }

    TvText {
        Layout.fillWidth: true
        Layout.bottomMargin: 6
        visible: root.label.length > 0
        text: root.label
        textStyle: TvThemeX.text.labelLarge
        elide: Text.ElideRight
    }

    Rectangle {
        id: box
        objectName: "fieldBox"

        readonly property bool focused: input.activeFocus
        readonly property bool hasError: priv.error.length > 0

        Layout.fillWidth: true
        implicitHeight: Math.max(root.icon.length > 0 || root.prefix || root.suffix ? 48 : 0,
                                 input.implicitHeight + 26)
        radius: 8
        color: TvThemeX.controls.inputFill
        border.width: hasError ? (focused ? 1.8 : 1.2) : focused ? 1.5 : TvThemeX.controls.inputBorderWidth
        border.color: hasError ? TvThemeX.tv.danger : focused ? TvThemeX.colors.primary : TvThemeX.controls.inputBorder
        readonly property bool mirrored: !root.leftToRight && root.LayoutMirroring.enabled
        LayoutMirroring.enabled: mirrored
        LayoutMirroring.childrenInherit: true

        RowLayout {
            anchors.fill: parent
            spacing: 0

            Item {
                visible: root.prefix !== null || root.icon.length > 0
                Layout.fillHeight: true
                Layout.preferredWidth: root.prefix ? prefixLoader.implicitWidth : 48
                TvIcon {
                    objectName: "fieldIcon"
                    anchors.centerIn: parent
                    visible: root.prefix === null
                    name: root.icon
                    size: 22
                    color: TvThemeX.tv.muted
                }
                Loader {
                    id: prefixLoader
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: root.prefix
                }
            }

            TextField {
                id: input
                Layout.fillWidth: true
                // The input fills the box's height, so a press anywhere in the box lands on it (a
                // read-only field opens its picker from any point of the box).
                Layout.fillHeight: true
                verticalAlignment: TextInput.AlignVCenter
                // The decorations sit at the ends, which swap sides in a mirrored box; paddings
                // are not mirrored by Qt, so they swap here.
                readonly property real startPadding: root.prefix !== null || root.icon.length > 0 ? 0 : 16
                readonly property real endPadding: root.suffix ? 4 : 16
                leftPadding: box.mirrored ? endPadding : startPadding
                rightPadding: box.mirrored ? startPadding : endPadding
                // Aligned at the start side of the field's direction (an explicit AlignLeft is
                // shown on the right when mirrored); a Latin text keeps its own order inside.
                horizontalAlignment: root.textDirection === "rtl" && !box.mirrored ? TextInput.AlignRight
                                                                                  : TextInput.AlignLeft
                topPadding: 0
                bottomPadding: 0
                background: null
                readOnly: root.readOnly
                font: TvThemeX.text.bodyLarge.font
                color: TvThemeX.colors.onSurface
                placeholderText: root.hint
                placeholderTextColor: TvThemeX.tv.faint
                selectionColor: TvThemeX.colors.primaryContainer
                selectedTextColor: TvThemeX.colors.onSurface
                echoMode: root.obscureText ? TextInput.Password : TextInput.Normal
                inputMethodHints: {
                    let hints = Qt.ImhNone
                    switch (root.keyboardType) {
                    case "decimal": hints |= Qt.ImhFormattedNumbersOnly; break
                    case "phone": hints |= Qt.ImhDialableCharactersOnly; break
                    case "email": hints |= Qt.ImhEmailCharactersOnly; break
                    case "url": hints |= Qt.ImhUrlCharactersOnly; break
                    case "visiblePassword": hints |= Qt.ImhNoPredictiveText | Qt.ImhSensitiveData; break
                    }
                    if (root.textCapitalization === "none")
                        hints |= Qt.ImhNoAutoUppercase
                    else if (root.textCapitalization === "characters")
                        hints |= Qt.ImhUppercaseOnly
                    if (root.obscureText)
                        hints |= Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                    return hints
                }

                onTextEdited: {
                    const formatter = root.inputFormatter
                    if (typeof formatter === "function") {
                        const kept = formatter(priv.lastText, text)
                        if (kept !== text) {
                            const fromEnd = text.length - cursorPosition
                            text = kept
                            cursorPosition = Math.max(0, Math.min(kept.length, kept.length - fromEnd))
                        }
                    }
                    priv.lastText = text
                    root.edited(text)
                }
                onTextChanged: priv.lastText = text
                onActiveFocusChanged: {
                    if (activeFocus)
                        priv.hadFocus = true
                    else if (priv.hadFocus)
                        root.validate()
                }
                onAccepted: {
                    root.submitted(text)
                    if (root.textInputAction === "next") {
                        const next = nextItemInFocusChain(true)
                        if (next)
                            next.forceActiveFocus(Qt.TabFocusReason)
                    } else {
                        focus = false
                    }
                }

                TapHandler {
                    enabled: root.readOnly
                    onTapped: root.tapped()
                }
            }

            Loader {
                Layout.alignment: Qt.AlignVCenter
                Layout.rightMargin: 4
                visible: root.suffix !== null
                sourceComponent: root.suffix
            }
        }
    }

    TvText {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        visible: priv.error.length > 0
        text: priv.error
        textStyle: TvThemeX.text.bodySmall
        color: TvThemeX.tv.danger
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    Loader {
        Layout.fillWidth: true
        visible: root.below !== null
        sourceComponent: root.below
    }
}
