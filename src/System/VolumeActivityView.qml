import QtQuick
import Nolta

// The volume: the speaker with its waves (crossed out when muted) left of the notch, the bar right of it.
SystemActivitySides {
    id: view
    objectName: "volumeActivity"

    LevelBar {
        parent: view.trailing
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        fill: view.display.barFill
        overdriven: view.display.overdriven
    }
}
