import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Employees
import Talvorin.Home
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// "/about": the brand, the version, what TALVORIN is, and the web site.
Item {
    id: root
    objectName: "aboutPage"

    property string page
    property string path
    property var arguments: ({})

    MorePageState {
        id: more
        services: App.services
        language: L10n.localeCode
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
            width: Math.min(640, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 16
            spacing: 12

            PageHeader {
                Layout.fillWidth: true
                title: L10n.aboutUs
            }
            TvLogoMark {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 24
                size: 88
            }
            TvText {
                Layout.alignment: Qt.AlignHCenter
                text: L10n.productLine
                textStyle: TvThemeX.text.titleLarge
                weight: 700
            }
            TvText {
                objectName: "aboutVersion"
                Layout.alignment: Qt.AlignHCenter
                text: L10n.versionLabel + " " + (more.version.length > 0 ? more.version : "…")
                textStyle: TvThemeX.text.bodyMedium
                color: TvThemeX.tv.muted
            }
            TvText {
                Layout.fillWidth: true
                Layout.topMargin: 12
                horizontalAlignment: Text.AlignHCenter
                text: L10n.aboutBody
                textStyle: TvThemeX.text.bodyLarge
                wrapMode: Text.Wrap
            }
            Button {
                id: site
                objectName: "aboutSite"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                implicitHeight: 48
                leftPadding: 18
                rightPadding: 20
                flat: true
                Accessible.name: HomeDesktop.siteDomain
                onClicked: HomeDesktop.openAddress(HomeDesktop.siteHome)
                background: Rectangle {
                    radius: 12
                    color: site.hovered ? Qt.rgba(TvThemeX.colors.primary.r, TvThemeX.colors.primary.g, TvThemeX.colors.primary.b, 0.06) : "transparent"
                    border.width: 1
                    border.color: TvThemeX.colors.outline
                }
                contentItem: RowLayout {
                    spacing: 8
                    TvIcon {
                        name: "language"
                        size: 20
                        color: TvThemeX.colors.primary
                    }
                    TvText {
                        text: HomeDesktop.siteDomain
                        textStyle: TvThemeX.text.labelLarge
                        weight: 600
                        color: TvThemeX.colors.primary
                    }
                }
            }
        }
    }
}
