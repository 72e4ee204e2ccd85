import QtQuick
import Nolta

// The ring light: a warm glow along all four screen edges. It fades in while shrinking from just beyond
// the edges, and back out; the glow itself is drawn once and only its opacity and scale change.
Item {
    id: root

    required property NotchModelFacade notch
    required property ViewEnvironment environment
    required property url glowSource
    required property int glowBorder

    readonly property bool lit: notch.ringLightOn

    anchors.fill: parent

    onLitChanged: environment.refresh()

    AnimatedValue {
        id: glow
        target: root.lit ? 1 : 0
        curve: root.environment.reduceMotion ? AnimatedValue.EaseInOut : AnimatedValue.Spring
        duration: 0.25
        response: 0.55
        dampingFraction: 1
    }

    BorderImage {
        objectName: "edgeGlow"
        anchors.fill: parent
        source: root.glowSource
        asynchronous: true
        border { left: root.glowBorder; right: root.glowBorder; top: root.glowBorder; bottom: root.glowBorder }
        horizontalTileMode: BorderImage.Stretch
        verticalTileMode: BorderImage.Stretch
        smooth: true
        opacity: glow.value
        scale: 1 + 0.04 * (1 - glow.value)
        visible: glow.value > 0.001
    }
}
