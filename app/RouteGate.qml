import QtQuick
import Talvorin.App

// The route's gate around its page: the permission gate, the access wall or the register
// choice (each builds the page when it lets it through), or the page as is. The gates belong
// to their features and are found by address.
Item {
    id: gate

    required property var entry
    readonly property string kind: entry.gate ? entry.gate.kind : "none"

    readonly property var gateUrls: ({
            "permission": "qrc:/qt/qml/Talvorin/Employees/PermissionGate.qml",
            "accessWall": "qrc:/qt/qml/Talvorin/Employees/AccessWall.qml",
            "register": "qrc:/qt/qml/Talvorin/Registers/RegisterGate.qml"
        })

    // The routed page (found by name), for the gate to build.
    Component {
        id: pageComponent
        Loader {
            Component.onCompleted: {
                const args = gate.entry.arguments ?? ({})
                setSource(App.pageUrl(gate.entry.page), {
                    page: gate.entry.page,
                    path: gate.entry.path ?? "",
                    arguments: args
                })
            }
        }
    }

    Loader {
        anchors.fill: parent
        Component.onCompleted: {
            const url = gate.gateUrls[gate.kind]
            if (url)
                setSource(url, {entry: gate.entry, page: pageComponent})
            else
                sourceComponent = pageComponent
        }
    }
}
