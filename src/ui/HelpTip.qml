import QtQuick
import QtQuick.Templates as T

// A short help text above its control while the pointer rests on it, as desktops show tooltips: a small
// dark label with a light edge.
T.ToolTip {
    id: tip

    required property T.Control control
    property real restSeconds: 0.7

    parent: control
    visible: control.hovered
    delay: restSeconds * 1000
    x: (control.width - width) / 2
    y: -height - 4
    padding: 4
    contentItem: Text {
        text: tip.text
        font.pixelSize: 11
        color: "white"
    }
    background: Rectangle {
        radius: 4
        color: Qt.rgba(0.16, 0.16, 0.16, 0.95)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
}
