import QtQuick
import QtQuick.Window

// One of Nolta's monochrome symbols, tinted, in a square about as large as text of `pointSize`.
Image {
    id: symbol

    property string name
    property real pointSize: 12
    property color color: "white"

    function argb(c) {
        const hex = v => ("0" + Math.round(v * 255).toString(16)).slice(-2)
        return hex(c.a) + hex(c.r) + hex(c.g) + hex(c.b)
    }

    width: Math.round(pointSize * 1.15)
    height: width
    sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
    source: name.length > 0 ? "image://symbol/" + name + "/" + argb(color) : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
}
