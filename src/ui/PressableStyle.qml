import QtQuick
import QtQuick.Templates as T
import Nolta

// A button whose label shrinks a little while pressed, springing back on release; nothing else.
T.AbstractButton {
    id: control

    property real pressedScale: 0.9

    padding: 0
    background: null
    // No hover look: the sheet asks Qt Quick for no hover delivery on every pointer move.
    hoverEnabled: false
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    scale: press.value

    AnimatedValue {
        id: press
        target: control.pressed ? control.pressedScale : 1
        response: 0.22
        dampingFraction: 1
    }
}
