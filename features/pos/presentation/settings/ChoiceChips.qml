import QtQuick
import Talvorin.Employees

// A wrapping group of choice chips, 8 apart: one per option ({value, label}), the one of the
// current value selected. A tap on any chip, the selected one included, reports its value.
Flow {
    id: root

    property var options: []
    property var current
    property string namePrefix
    signal chosen(var value)

    spacing: 8

    Repeater {
        model: root.options
        ChoiceChip {
            required property var modelData
            // qmllint disable unqualified
            objectName: root.namePrefix + modelData.value
            label: modelData.label
            selected: modelData.value === root.current
            onClicked: root.chosen(modelData.value)
            // qmllint enable unqualified
        }
    }
}
