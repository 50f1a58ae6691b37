import QtQuick

// The search text that the settings lists inside it filter by: every SettingsColumn within
// takes the query of the nearest SettingsQuery around it ("" without one), and follows it.
Item {
    // The folded search text (SettingsLayout.foldQuery of what was typed).
    property string query: ""
    readonly property bool settingsQueryScope: true

    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
}
