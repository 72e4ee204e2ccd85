import QtQuick
import Nolta

// A round transport button: its symbol centred in a circle that lights up faintly under the pointer. Only
// the circle takes clicks; pressed, the button shrinks.
PressableStyle {
    id: control

    property string label
    property real diameter: MusicStyle.skipDiameter
    // The symbol, centred on the face.
    default property alias content: face.data

    pressedScale: MusicStyle.controlPressedScale
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    implicitWidth: diameter
    implicitHeight: diameter
    Accessible.name: label
    containmentMask: QtObject {
        function contains(point: point): bool {
            const r = control.diameter / 2
            return Math.hypot(point.x - r, point.y - r) <= r
        }
    }

    AnimatedValue {
        id: hoverShown
        target: control.hovered ? 1 : 0
        curve: AnimatedValue.EaseOut
        duration: MusicStyle.controlHoverFade
    }

    contentItem: Item {
        implicitWidth: control.diameter
        implicitHeight: control.diameter

        Rectangle {
            objectName: "hoverCircle"
            anchors.fill: parent
            radius: width / 2
            color: Qt.rgba(1, 1, 1, MusicStyle.controlHoverOpacity * hoverShown.value)
        }
        Item {
            id: face
            anchors.fill: parent
        }
    }
}
