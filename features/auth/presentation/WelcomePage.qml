import QtQuick
import QtQuick.Layouts
import Talvorin.App
import Talvorin.Auth
import Talvorin.L10n
import Talvorin.Theme
import Talvorin.Widgets

// "/welcome", the first page of a signed-out device: the product in one animated column, then
// sign in, create a shop, or run the device as a customer display. Dark in both themes.
Item {
    id: welcome
    objectName: "welcomePage"

    property string page
    property string path
    property var arguments: ({})
    // The entrance, 0 to 1 over 1.2 s; it runs with reduced motion too.
    property real intro

    readonly property WelcomePageState vm: AuthScreens.welcomePage(welcome)

    function entered(start, end) {
        return AuthScreens.segment(welcome.intro, start, end)
    }

    // Both are drawn for the dark page ("onDark:" itself would read as a signal handler).
    Binding {
        target: switcher
        property: "onDark"
        value: true
    }
    Binding {
        target: logo
        property: "onDark"
        value: true
    }

    NumberAnimation on intro {
        from: 0
        to: 1
        duration: 1200
    }

    // The customer display comes back by itself once the page is on screen.
    Timer {
        interval: 0
        running: true
        onTriggered: {
            if (welcome.vm)
                welcome.vm.shown()
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop {
                position: 0
                color: "#0E2C4D"
            }
            GradientStop {
                position: 1
                color: "#060E1A"
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 0

        LanguageSwitcher {
            id: switcher
            objectName: "languageSwitcher"
            Layout.alignment: Qt.AlignRight
        }

        ScanHero {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 170
            opacity: welcome.entered(0, 0.5)
            steps: [
                { icon: "qr_code_scanner", text: L10n.heroScan },
                { icon: "point_of_sale", text: L10n.heroSell },
                { icon: "receipt_long", text: L10n.heroPrint },
                { icon: "inventory_2", text: L10n.heroStock },
                { icon: "insights", text: L10n.heroProfit }
            ]
        }

        TvLogo {
            id: logo
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            size: 44
            opacity: welcome.entered(0.3, 0.7)
            transform: Translate {
                y: (1 - welcome.entered(0.3, 0.7)) * 24
            }
        }
        TvText {
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 18
            text: L10n.welcomeTagline
            textStyle: TvThemeX.text.headlineMedium
            weight: 700
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            opacity: welcome.entered(0.4, 0.8)
            transform: Translate {
                y: (1 - welcome.entered(0.4, 0.8)) * 24
            }
        }
        TvText {
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            text: L10n.welcomeBody
            textStyle: TvThemeX.text.bodyLarge
            color: Qt.rgba(1, 1, 1, 0.72)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            opacity: welcome.entered(0.45, 0.85)
            transform: Translate {
                y: (1 - welcome.entered(0.45, 0.85)) * 24
            }
        }
        Item {
            Layout.preferredHeight: welcome.height * 0.035
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: 520
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            opacity: welcome.entered(0.55, 1)
            transform: Translate {
                y: (1 - welcome.entered(0.55, 1)) * 24
            }

            MatteButton {
                objectName: "loginButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: L10n.welcomeLogin
                fill: Qt.rgba(1, 1, 1, 0.14)
                onClicked: App.router.push("/login")
            }
            MatteButton {
                objectName: "createButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: L10n.welcomeCreate
                iconName: "storefront"
                fill: "#1E6FD9"
                onClicked: App.router.push("/signup")
            }
        }
        TvText {
            Layout.fillWidth: true
            Layout.maximumWidth: 520
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 14
            text: L10n.welcomeTerms
            textStyle: TvThemeX.text.bodySmall
            color: Qt.rgba(1, 1, 1, 0.55)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            opacity: welcome.entered(0.7, 1)
            transform: Translate {
                y: (1 - welcome.entered(0.7, 1)) * 24
            }
        }
        AuthLinkButton {
            objectName: "displayButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            iconName: "tv"
            tint: Qt.rgba(1, 1, 1, 0.85)
            text: L10n.displaySettingsTitle
            onClicked: App.router.go("/display")
        }
    }
}
