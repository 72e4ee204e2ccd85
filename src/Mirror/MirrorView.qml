import QtQuick
import QtQuick.Shapes
import QtQuick.Window
import Nolta

// The camera mirror of the opened notch: a faint disc with the camera's mirrored picture in a circle,
// which fades in once the camera runs. Starting shows a person, no camera a warning, refused access a
// button to the desktop's privacy settings. While the picture runs, the pointer over the mirror brings up
// the ring light's bulb on its lower edge; while the ring light is on, the bulb stays and the rim glows.
Item {
    id: mirror

    required property CameraFacade camera
    required property NotchModelFacade notch
    // The one picture of the run; this mirror shows it while it exists.
    required property Item preview
    property real diameter: MirrorStyle.diameter

    readonly property int status: camera.status
    readonly property bool running: status === CameraFacade.Running
    readonly property bool hovering: hover.hovered
    readonly property bool ringLightOn: notch.ringLightOn
    readonly property bool showsToggle: running && (hovering || ringLightOn)

    objectName: "mirror"
    width: diameter
    height: diameter
    Accessible.role: Accessible.Grouping
    Accessible.name: "Spiegel"

    HoverHandler { id: hover }

    AnimatedValue {
        id: shown
        target: mirror.running ? 1 : 0
        curve: AnimatedValue.EaseOut
        duration: MirrorStyle.pictureFadeDuration
    }
    AnimatedValue {
        id: lit
        target: mirror.ringLightOn ? 1 : 0
        response: MirrorStyle.ringLightResponse
        dampingFraction: MirrorStyle.dampingFraction
    }
    // The bulb comes and goes with the spring of what changed; a change of the camera's status has none.
    AnimatedValue {
        id: toggleShown
        property bool jumps: false
        property real cause: MirrorStyle.hoverResponse
        target: mirror.showsToggle ? 1 : 0
        curve: jumps ? AnimatedValue.Linear : AnimatedValue.Spring
        duration: 0
        response: cause
        dampingFraction: MirrorStyle.dampingFraction
    }
    onHoveringChanged: {
        toggleShown.jumps = false
        toggleShown.cause = MirrorStyle.hoverResponse
    }
    onRingLightOnChanged: {
        toggleShown.jumps = false
        toggleShown.cause = MirrorStyle.ringLightResponse
    }
    onRunningChanged: toggleShown.jumps = true

    Rectangle {
        objectName: "mirrorDisc"
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(1, 1, 1, MirrorStyle.discOpacity)
    }

    Item {
        id: picture
        objectName: "mirrorPicture"
        anchors.fill: parent
        opacity: shown.value
        scale: MirrorStyle.pictureHiddenScale + (1 - MirrorStyle.pictureHiddenScale) * shown.value
        visible: shown.value > 0
        Component.onCompleted: mirror.preview.parent = picture

        // Cut to the circle by the sheet's own black around it: an offscreen layer over the picture would
        // draw the whole notch twice for every camera frame.
        Image {
            anchors.fill: parent
            z: 1
            source: "image://symbol/circle.cutout/ff000000"
            sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
            smooth: true
        }
    }

    SymbolImage {
        objectName: "startingSymbol"
        anchors.centerIn: parent
        visible: mirror.status === CameraFacade.Idle || mirror.status === CameraFacade.Starting
        name: "person.crop.circle"
        pointSize: MirrorStyle.startingSymbolSize
        color: Qt.rgba(1, 1, 1, MirrorStyle.startingSymbolOpacity)
    }

    SymbolImage {
        objectName: "unavailableSymbol"
        anchors.centerIn: parent
        visible: mirror.status === CameraFacade.Unavailable
        name: "video.badge.exclamationmark"
        pointSize: MirrorStyle.unavailableSymbolSize
        color: Qt.rgba(1, 1, 1, MirrorStyle.unavailableSymbolOpacity)
    }

    PressableStyle {
        id: permission
        objectName: "permissionButton"
        anchors.fill: parent
        visible: mirror.status === CameraFacade.Denied
        pressedScale: MirrorStyle.permissionPressedScale
        focusPolicy: Qt.NoFocus
        Accessible.name: "Kamera erlauben"
        // The whole circle, and only the circle, takes the click.
        containmentMask: Shape {
            width: permission.width
            height: permission.height
            containsMode: Shape.FillContains
            ShapePath {
                strokeWidth: -1
                PathAngleArc {
                    centerX: mirror.diameter / 2
                    centerY: mirror.diameter / 2
                    radiusX: mirror.diameter / 2
                    radiusY: mirror.diameter / 2
                    sweepAngle: 360
                }
            }
        }
        contentItem: Item {
            Column {
                anchors.centerIn: parent
                spacing: MirrorStyle.permissionSpacing
                SymbolImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "video.slash.fill"
                    pointSize: MirrorStyle.permissionSymbolSize
                    color: Qt.rgba(1, 1, 1, MirrorStyle.permissionOpacity)
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Kamera\nerlauben"
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: MirrorStyle.permissionTextSize
                    font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, MirrorStyle.permissionOpacity)
                }
            }
        }
        onClicked: mirror.camera.openPrivacySettings()
    }

    Rectangle {
        objectName: "mirrorRim"
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: MirrorStyle.rimWidth
        border.color: Qt.rgba(1, 1, 1, MirrorStyle.rimOpacity + (MirrorStyle.rimLitOpacity - MirrorStyle.rimOpacity) * lit.value)
    }

    // Its bottom 4 below the mirror's, so that it sits on the lower edge.
    Item {
        x: (mirror.width - width) / 2
        y: mirror.height - height + MirrorStyle.toggleDrop
        width: MirrorStyle.toggleSize
        height: MirrorStyle.toggleSize
        visible: toggleShown.value > 0.001
        opacity: toggleShown.value
        scale: MirrorStyle.toggleHiddenScale + (1 - MirrorStyle.toggleHiddenScale) * toggleShown.value

        PressableStyle {
            id: toggle
            objectName: "ringLightToggle"
            anchors.fill: parent
            enabled: mirror.showsToggle
            hoverEnabled: true
            focusPolicy: Qt.NoFocus
            pressedScale: MirrorStyle.togglePressedScale
            Accessible.name: mirror.ringLightOn ? "Ringlicht aus" : "Ringlicht an"
            contentItem: Item {
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Qt.rgba(0, 0, 0, MirrorStyle.toggleBackgroundOpacity)
                }
                // The bulb's two states replace each other: the old one shrinks away while the new one grows in.
                SymbolImage {
                    objectName: "bulbOff"
                    anchors.centerIn: parent
                    name: "lightbulb"
                    pointSize: MirrorStyle.toggleSymbolSize
                    opacity: 1 - lit.value
                    scale: 1 - (1 - MirrorStyle.symbolReplaceScale) * lit.value
                    visible: opacity > 0.001
                }
                SymbolImage {
                    objectName: "bulbOn"
                    anchors.centerIn: parent
                    name: "lightbulb.fill"
                    pointSize: MirrorStyle.toggleSymbolSize
                    opacity: lit.value
                    scale: MirrorStyle.symbolReplaceScale + (1 - MirrorStyle.symbolReplaceScale) * lit.value
                    visible: opacity > 0.001
                }
            }
            onClicked: mirror.notch.ringLightOn = !mirror.notch.ringLightOn

            HelpTip {
                objectName: "ringLightTip"
                control: toggle
                restSeconds: MirrorStyle.tooltipDelay
                text: "Ringlicht"
            }
        }
    }
}
