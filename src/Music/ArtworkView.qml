import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Nolta

// The cover as a button that brings the playing application to the front, with the application's icon
// as a badge on its bottom-right corner. A new cover fades in over the old one; paused, the cover shrinks.
PressableStyle {
    id: control

    required property NowPlayingFacade nowPlaying
    property real size: MusicStyle.artworkSize

    objectName: "artworkView"
    pressedScale: MusicStyle.artworkPressedScale
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    implicitWidth: size
    implicitHeight: size
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: "Player öffnen"
    Accessible.name: "Cover, Player öffnen"

    onClicked: nowPlaying.activatePlayer()

    // Which of the two picture slots is in front, once its picture has loaded; -1 while there is none.
    property int front: -1
    readonly property string artwork: nowPlaying.artwork
    onArtworkChanged: place()
    Component.onCompleted: place()

    function slot(index) { return index === 0 ? pictureA : pictureB }
    function place() {
        if (artwork === "") {
            front = -1
            return
        }
        if (front >= 0 && slot(front).source.toString() === artwork)
            return
        const next = front === 0 ? 1 : 0
        slot(next).source = artwork
        if (slot(next).status === Image.Ready)
            front = next
    }
    function loaded(index) {
        if (slot(index).source.toString() === artwork)
            front = index
    }

    AnimatedValue {
        id: playing
        target: control.nowPlaying.isPlaying ? 1 : MusicStyle.pausedScale
        response: MusicStyle.playingResponse
        dampingFraction: MusicStyle.playingDamping
    }
    component Fade: AnimatedValue {
        curve: AnimatedValue.EaseInOut
        duration: MusicStyle.artworkFade
    }
    Fade { id: coverShown; target: control.front >= 0 ? 1 : 0 }
    Fade { id: slotA; target: control.front === 0 ? 1 : 0 }
    Fade { id: slotB; target: control.front === 1 ? 1 : 0 }

    contentItem: Item {
        objectName: "artworkFace"
        implicitWidth: control.size
        implicitHeight: control.size
        scale: playing.value

        // The shadow follows the cover's rounded square; the cover itself is opaque above it.
        Rectangle {
            id: shadowShape
            anchors.fill: parent
            radius: MusicStyle.artworkRadius
            color: "black"
            visible: false
        }
        SoftShadow {
            anchors.fill: parent
            source: shadowShape
            sigma: MusicStyle.artworkShadowSigma
            shadowOpacity: MusicStyle.artworkShadowOpacity
            offset: MusicStyle.artworkShadowOffset
            opacity: coverShown.value
            visible: coverShown.value > 0
        }

        Rectangle {
            objectName: "artworkPlaceholder"
            anchors.fill: parent
            radius: MusicStyle.artworkRadius
            color: Qt.rgba(1, 1, 1, MusicStyle.placeholderOpacity)
            opacity: 1 - coverShown.value
            visible: opacity > 0

            SymbolImage {
                anchors.centerIn: parent
                name: "music.note"
                pointSize: MusicStyle.noteSize
                color: Qt.rgba(1, 1, 1, MusicStyle.noteOpacity)
            }
        }

        Rectangle {
            id: mask
            anchors.fill: parent
            radius: MusicStyle.artworkRadius
            visible: false
        }
        Item {
            objectName: "artworkPicture"
            anchors.fill: parent
            visible: coverShown.value > 0
            layer.enabled: visible
            layer.effect: OpacityMask { maskSource: mask }

            component Picture: Image {
                anchors.fill: parent
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: false
                smooth: true
                sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
            }
            Picture {
                id: pictureA
                objectName: "pictureA"
                opacity: slotA.value
                onStatusChanged: if (status === Image.Ready) control.loaded(0)
            }
            Picture {
                id: pictureB
                objectName: "pictureB"
                opacity: slotB.value
                onStatusChanged: if (status === Image.Ready) control.loaded(1)
            }
        }
        // The hairline lies inside the cover's edge.
        Rectangle {
            anchors.fill: parent
            radius: MusicStyle.artworkRadius
            color: "transparent"
            border.width: MusicStyle.artworkHairlineWidth
            border.color: Qt.rgba(1, 1, 1, MusicStyle.artworkHairlineOpacity)
            opacity: coverShown.value
            visible: coverShown.value > 0
        }

        Image {
            id: badge
            objectName: "badge"
            x: parent.width - MusicStyle.badgeSize + MusicStyle.badgeOverhang
            y: parent.height - MusicStyle.badgeSize + MusicStyle.badgeOverhang
            width: MusicStyle.badgeSize
            height: MusicStyle.badgeSize
            sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
            source: control.nowPlaying.badge
            visible: false
        }
        SoftShadow {
            objectName: "badgeShown"
            anchors.fill: badge
            source: badge
            sigma: MusicStyle.badgeShadowSigma
            shadowOpacity: MusicStyle.badgeShadowOpacity
            offset: MusicStyle.badgeShadowOffset
            visible: control.nowPlaying.badge !== "" && badge.status === Image.Ready
        }
    }
}
