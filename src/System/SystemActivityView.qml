import QtQuick
import Nolta

// The closed notch's volume, brightness or power activity, whichever changed last; one element for
// accessibility, named as the activity says ("Lautstärke 40 %", "Ton aus", "Helligkeit 70 %", "Lädt, 64 %").
Item {
    id: view

    required property SystemDisplayFacade display
    required property size notchSize

    Accessible.role: Accessible.StaticText
    Accessible.name: display.accessibleName

    VolumeActivityView {
        anchors.fill: parent
        display: view.display
        notchSize: view.notchSize
        visible: view.display.kind === "volume"
    }
    BrightnessActivityView {
        anchors.fill: parent
        display: view.display
        notchSize: view.notchSize
        visible: view.display.kind === "brightness"
    }
    PowerActivityView {
        anchors.fill: parent
        display: view.display
        notchSize: view.notchSize
        visible: view.display.kind === "power"
    }
}
