import QtQuick
import Nolta
import QtQuick.Window

// One of Nolta's symbols at exactly `side` points square, its pixels as the closed notch's painter draws them.
Image {
    property string name
    property color color: SystemStyle.symbolColor
    property real side: 12

    function argb(c) {
        const hex = v => ("0" + Math.round(v * 255).toString(16)).slice(-2)
        return hex(c.a) + hex(c.r) + hex(c.g) + hex(c.b)
    }

    width: side
    height: side
    sourceSize: Qt.size(Math.round(side * Screen.devicePixelRatio), Math.round(side * Screen.devicePixelRatio))
    source: name.length > 0 ? "image://symbol/" + name + "/" + argb(color) : ""
    smooth: false
    Accessible.ignored: true
}
