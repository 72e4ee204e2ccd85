import QtQuick
import Nolta

// The screen's brightness: the sun left of the notch, the bar right of it.
SystemActivitySides {
    id: view
    objectName: "brightnessActivity"

    LevelBar {
        parent: view.trailing
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        fill: view.display.barFill
    }
}
