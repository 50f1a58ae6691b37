import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// A written message to the maker's team: the topic, the sender's name, phone and e-mail and the
// message, checked when sending; then a thank-you.
Item {
    id: root
    objectName: "contactPage"

    property string page
    property string path
    property var arguments: ({})

    ContactPageState {
        id: contact
        services: App.services
        interfaceLanguage: L10n.localeCode
    }

    readonly property var topics: [L10n.contactTopicQuestion, L10n.contactTopicProblem, L10n.contactTopicSuggestion, L10n.contactTopicEquipment]

    function send() {
        if (contact.busy)
            return
        const ok = nameField.validate() & phoneField.validate() & messageField.validate()
        if (!ok)
            return
        root.forceActiveFocus()
        contact.send()
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    // The form.
    Flickable {
        id: scroller
        visible: !contact.sent
        anchors.fill: parent
        anchors.bottomMargin: bar.height
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(640, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 14

            PageHeader {
                Layout.fillWidth: true
                title: L10n.contactUs
            }
            TvText {
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                text: L10n.contactIntro
                textStyle: TvThemeX.text.bodyMedium
                color: TvThemeX.tv.muted
                wrapMode: Text.Wrap
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                // qmllint disable unqualified
                Repeater {
                    model: root.topics
                    ChoiceChip {
                        required property string modelData
                        required property int index
                        objectName: "contactTopic"
                        label: modelData
                        selected: contact.topic === index
                        onClicked: contact.topic = index
                    }
                }
            }
            // qmllint enable unqualified
            TvTextField {
                id: nameField
                objectName: "contactName"
                Layout.fillWidth: true
                label: L10n.contactName
                icon: "person"
                textCapitalization: "words"
                text: contact.name
                validator: text => contact.nameError(text)
                onEdited: value => contact.name = value
            }
            TvTextField {
                id: phoneField
                objectName: "contactPhone"
                Layout.fillWidth: true
                label: L10n.phoneLabel
                icon: "phone"
                keyboardType: "phone"
                text: contact.phone
                validator: text => contact.phoneError(text)
                onEdited: value => contact.phone = value
            }
            TvTextField {
                objectName: "contactEmail"
                Layout.fillWidth: true
                label: L10n.emailLabel
                icon: "alternate_email"
                keyboardType: "email"
                text: contact.email
                onEdited: value => contact.email = value
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                TvText {
                    horizontalAlignment: Text.AlignLeft
                    text: L10n.contactMessage
                    textStyle: TvThemeX.text.labelLarge
                    weight: 600
                }
                TextArea {
                    id: messageInput
                    objectName: "contactMessage"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 120
                    Layout.maximumHeight: 240
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    text: contact.message
                    onTextChanged: {
                        if (length > 2000)
                            remove(2000, length)
                        contact.message = text
                        if (messageField.error.length > 0)
                            messageField.validate()
                    }
                    Accessible.name: L10n.contactMessage
                    background: Rectangle {
                        radius: 10
                        color: TvThemeX.controls.inputFill
                        border.width: messageInput.activeFocus ? 2 : 0
                        border.color: TvThemeX.colors.primary
                    }
                }
                RowLayout {
                    id: messageField
                    Layout.fillWidth: true
                    property string error
                    function validate() {
                        error = contact.messageError(messageInput.text)
                        return error.length === 0
                    }
                    TvText {
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        text: messageField.error
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.danger
                    }
                    TvText {
                        text: messageInput.length + "/2000"
                        textStyle: TvThemeX.text.bodySmall
                        color: TvThemeX.tv.muted
                    }
                }
            }
            TvBanner {
                objectName: "contactError"
                Layout.fillWidth: true
                visible: contact.errorText.length > 0
                tone: TvBannerTone.error
                text: contact.errorText
            }
        }
    }

    TvBottomBar {
        id: bar
        visible: !contact.sent
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        TvPrimaryButton {
            objectName: "contactSend"
            label: L10n.contactSend
            loading: contact.busy
            pressAction: () => root.send()
        }
    }

    // Sent.
    ColumnLayout {
        visible: contact.sent
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 48)
        spacing: 12
        TvIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "mark_email_read"
            size: 64
            color: TvThemeX.tv.success
        }
        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: L10n.contactSentTitle
            textStyle: TvThemeX.text.titleLarge
            weight: 700
            wrapMode: Text.Wrap
        }
        TvText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: L10n.contactSentBody
            textStyle: TvThemeX.text.bodyMedium
            color: TvThemeX.tv.muted
            wrapMode: Text.Wrap
        }
        TvPrimaryButton {
            objectName: "contactDone"
            Layout.fillWidth: true
            label: L10n.scanDone
            pressAction: () => App.router.pop()
        }
    }
}
