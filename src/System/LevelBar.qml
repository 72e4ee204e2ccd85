import QtQuick
import Nolta
import QtQuick.Window

// A thin bar filled to `fill` (0 to 1), tinted when the level is above what the bar shows.
Item {
    id: bar
    objectName: "levelBar"

    property real fill: 0
    property bool overdriven: false
    readonly property color fillColor: SystemStyle.fillColor
    readonly property color overdrivenColor: SystemStyle.overdrivenColor

    height: SystemStyle.barHeight
    Accessible.ignored: true

    Rectangle {
        objectName: "levelTrack"
        anchors.fill: parent
        radius: height / 2
        color: SystemStyle.trackColor
    }
    Rectangle {
        objectName: "levelFill"
        height: parent.height
        width: SystemActivityGeometry.filledWidth(parent.width, bar.fill, Screen.devicePixelRatio)
        radius: height / 2
        color: bar.overdriven ? bar.overdrivenColor : bar.fillColor
        visible: width > 0
    }
}
