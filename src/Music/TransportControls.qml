import QtQuick
import Nolta

// Previous track, play/pause and next track. The skip symbols dip on every press; the play/pause symbol
// is replaced down-up when the state changes.
Row {
    id: controls

    required property NowPlayingFacade nowPlaying
    // Presses of each skip button; each change bounces its symbol once.
    property int backTaps: 0
    property int forwardTaps: 0

    objectName: "transportControls"
    spacing: MusicStyle.controlSpacing

    onBackTapsChanged: backBounce.bounce()
    onForwardTapsChanged: forwardBounce.bounce()

    // Down with an ease-out, back up with a spring.
    component Bounce: AnimatedValue {
        property bool dipping: false
        function bounce() {
            dipping = true
            target = MusicStyle.bounceDrop
        }
        curve: dipping ? AnimatedValue.EaseOut : AnimatedValue.Spring
        duration: MusicStyle.bounceDown
        response: MusicStyle.bounceResponse
        dampingFraction: MusicStyle.bounceDamping
        tolerance: 0.01
        onMovingChanged: {
            if (!moving && dipping) {
                dipping = false
                target = 0
            }
        }
    }
    Bounce { id: backBounce }
    Bounce { id: forwardBounce }

    ControlButton {
        objectName: "previousButton"
        anchors.verticalCenter: parent.verticalCenter
        label: "Zurück"
        diameter: MusicStyle.skipDiameter
        onClicked: {
            controls.backTaps += 1
            controls.nowPlaying.previousTrack()
        }
        SymbolImage {
            objectName: "previousSymbol"
            anchors.centerIn: parent
            anchors.verticalCenterOffset: backBounce.value
            name: "backward.fill"
            pointSize: MusicStyle.skipSymbolSize
        }
    }

    ControlButton {
        id: playPause
        objectName: "playPauseButton"
        anchors.verticalCenter: parent.verticalCenter
        label: controls.nowPlaying.isPlaying ? "Pause" : "Wiedergabe"
        diameter: MusicStyle.playDiameter
        onClicked: controls.nowPlaying.togglePlayPause()

        ReplacingSymbol {
            anchors.fill: parent
            name: controls.nowPlaying.isPlaying ? "pause.fill" : "play.fill"
            pointSize: MusicStyle.playSymbolSize
        }
    }

    ControlButton {
        objectName: "nextButton"
        anchors.verticalCenter: parent.verticalCenter
        label: "Weiter"
        diameter: MusicStyle.skipDiameter
        onClicked: {
            controls.forwardTaps += 1
            controls.nowPlaying.nextTrack()
        }
        SymbolImage {
            objectName: "nextSymbol"
            anchors.centerIn: parent
            anchors.verticalCenterOffset: forwardBounce.value
            name: "forward.fill"
            pointSize: MusicStyle.skipSymbolSize
        }
    }
}
