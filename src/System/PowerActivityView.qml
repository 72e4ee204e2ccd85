import QtQuick
import Nolta

// The charger: the battery filled to its charge, with the bolt while charging, left of the notch; the
// percentage right of it.
SystemActivitySides {
    id: view
    objectName: "powerActivity"

    Rectangle {
        objectName: "batteryCharge"
        parent: view.leading
        // On whole device pixels, as the painter fills it.
        readonly property real inner: Math.round(parent.width * SystemStyle.chargeWidth * view.pixelRatio) / view.pixelRatio
        readonly property color chargingColor: SystemStyle.chargingColor
        readonly property color batteryColor: SystemStyle.batteryColor
        x: Math.round(parent.width * SystemStyle.chargeLeft * view.pixelRatio) / view.pixelRatio
        y: Math.round(parent.height * SystemStyle.chargeTop * view.pixelRatio) / view.pixelRatio
        width: SystemActivityGeometry.filledWidth(inner, view.display.barFill, view.pixelRatio)
        height: Math.max(1, Math.round(parent.height * SystemStyle.chargeHeight * view.pixelRatio)) / view.pixelRatio
        color: view.display.charging ? chargingColor : batteryColor
        visible: width > 0
    }
    SymbolPicture {
        objectName: "batteryBolt"
        parent: view.leading
        name: "bolt.fill"
        side: parent.width
        visible: view.display.charging
    }
    Text {
        objectName: "percent"
        parent: view.trailing
        anchors.fill: parent
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        text: view.display.percentText
        font.bold: true
        font.pixelSize: SystemStyle.percentSize
        color: SystemStyle.symbolColor
        // Glyphs drawn as the closed notch's painter draws them.
        renderType: Text.NativeRendering
        Accessible.ignored: true
    }
}
