import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// "/policies": how the shop's data is kept, then the web site's terms and privacy pages.
Item {
    id: root
    objectName: "policiesPage"

    property string page
    property string path
    property var arguments: ({})

    component LegalButton: Button {
        id: button
        property string iconName
        property string label
        implicitHeight: 48
        leftPadding: 16
        rightPadding: 18
        flat: true
        Accessible.name: label
        background: Rectangle {
            radius: 12
            color: button.hovered ? Qt.rgba(TvThemeX.colors.primary.r, TvThemeX.colors.primary.g, TvThemeX.colors.primary.b, 0.06) : "transparent"
            border.width: 1
            border.color: TvThemeX.colors.outline
        }
        contentItem: RowLayout {
            spacing: 8
            TvIcon {
                name: button.iconName
                size: 20
                color: TvThemeX.colors.primary
            }
            TvText {
                text: button.label
                textStyle: TvThemeX.text.labelLarge
                weight: 600
                color: TvThemeX.colors.primary
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: TvThemeX.tv.background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            width: Math.min(760, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 8

            PageHeader {
                Layout.fillWidth: true
                title: L10n.policies
            }
            Repeater {
                model: [{ "title": L10n.policyDataTitle, "body": L10n.policyDataBody }, { "title": L10n.policyCloudTitle, "body": L10n.policyCloudBody }, { "title": L10n.policyPermissionsTitle, "body": L10n.policyPermissionsBody }, { "title": L10n.policyTermsTitle, "body": L10n.policyTermsBody }, { "title": L10n.policyContactTitle, "body": L10n.policyContactBody }]
                ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    spacing: 6
                    TvText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: parent.modelData.title
                        textStyle: TvThemeX.text.titleMedium
                        weight: 700
                        wrapMode: Text.Wrap
                    }
                    TvText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: parent.modelData.body
                        textStyle: TvThemeX.text.bodyMedium
                        color: TvThemeX.tv.muted
                        wrapMode: Text.Wrap
                    }
                }
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 20
                spacing: 12
                LegalButton {
                    objectName: "policiesTerms"
                    iconName: "description"
                    label: L10n.legalTermsLabel
                    onClicked: HomeDesktop.openLegal(L10n.localeCode, false)
                }
                LegalButton {
                    objectName: "policiesPrivacy"
                    iconName: "privacy_tip"
                    label: L10n.legalPrivacyLabel
                    onClicked: HomeDesktop.openLegal(L10n.localeCode, true)
                }
            }
        }
    }
}
