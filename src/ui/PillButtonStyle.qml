import QtQuick
import QtQuick.Templates as T
import Nolta

// A small text button on a faint capsule, as in the notch's header.
T.AbstractButton {
    id: control

    font.pixelSize: SheetLook.labelSize
    // No hover look: the sheet asks Qt Quick for no hover delivery on every pointer move.
    hoverEnabled: false
    font.weight: Font.DemiBold
    leftPadding: 10
    rightPadding: 10
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: SheetLook.rowHeight
    scale: 1 - 0.06 * press.value

    contentItem: Text {
        text: control.text
        font: control.font
        color: Qt.rgba(1, 1, 1, SheetLook.labelOpacity)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(1, 1, 1, SheetLook.litOpacity + 0.10 * press.value)
    }

    AnimatedValue {
        id: press
        target: control.pressed ? 1 : 0
        response: 0.22
        dampingFraction: 1
    }
}
