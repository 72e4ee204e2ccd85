import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Nolta

// The closed notch while music plays: the track's cover in a small rounded tile left of the notch, the
// level bars right of it, and the notch itself kept clear between them.
Item {
    id: view

    required property NowPlayingFacade nowPlaying
    required property LevelMeterSource levels
    required property size notchSize
    // Whether it shows: the meter's timeline stops while it does not.
    property bool shown: true

    readonly property real side: notchSize.height - LiveActivityStyle.sideInset

    // The tint a new cover brings fades in, easing in and out; back to white (no cover) it changes at once.
    // An analysed accent is never pure white: grey covers give 0.92 grey, coloured ones keep their hue.
    readonly property color accent: Qt.rgba(fadeFrom.r + (fadeTo.r - fadeFrom.r) * fadeFraction,
                                            fadeFrom.g + (fadeTo.g - fadeFrom.g) * fadeFraction,
                                            fadeFrom.b + (fadeTo.b - fadeFrom.b) * fadeFraction,
                                            fadeFrom.a + (fadeTo.a - fadeFrom.a) * fadeFraction)
    property color fadeFrom: "white"
    property color fadeTo: "white"
    property real fadeBase: 0  // the fade's value when the latest change began
    property real fadeStep: 0  // one step per fading change
    readonly property real fadeFraction: fadeStep > fadeBase
        ? Math.min(1, Math.max(0, (accentFade.value - fadeBase) / (fadeStep - fadeBase))) : 1

    AnimatedValue {
        id: accentFade
        target: view.fadeStep
        curve: AnimatedValue.EaseInOut
        duration: MusicStyle.accentTransition
    }
    Component.onCompleted: {
        fadeFrom = nowPlaying.accent
        fadeTo = nowPlaying.accent
    }
    Connections {
        target: view.nowPlaying
        function onAccentChanged() {
            const next = view.nowPlaying.accent
            view.fadeFrom = view.accent
            view.fadeTo = next
            if (Qt.colorEqual(next, "white")) {
                view.fadeBase = view.fadeStep  // at once
            } else {
                view.fadeBase = accentFade.value
                view.fadeStep = view.fadeStep + 1
            }
        }
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: "Läuft: " + nowPlaying.title

    Item {
        id: tile
        objectName: "artworkTile"
        x: LiveActivityStyle.tileLeadingPadding
        y: (view.height - height) / 2
        width: view.side
        height: view.side
        Accessible.ignored: true

        readonly property bool hasArtwork: view.nowPlaying.artwork !== ""

        Image {
            id: cover
            anchors.fill: parent
            visible: false
            source: view.nowPlaying.artwork
            sourceSize: Qt.size(Math.ceil(tile.width * Screen.devicePixelRatio) * 2,
                                Math.ceil(tile.height * Screen.devicePixelRatio) * 2)
            fillMode: Image.PreserveAspectCrop
            smooth: true
            asynchronous: true
        }
        Rectangle {
            id: rounding
            anchors.fill: parent
            radius: LiveActivityStyle.tileCornerRadius
            visible: false
        }
        OpacityMask {
            objectName: "artwork"
            anchors.fill: parent
            source: cover
            maskSource: rounding
            visible: tile.hasArtwork && cover.status === Image.Ready
        }
        SymbolImage {
            objectName: "noteSymbol"
            anchors.centerIn: parent
            name: "music.note"
            pointSize: LiveActivityStyle.noteSymbolSize
            color: view.accent
            visible: !tile.hasArtwork
        }
    }

    // The notch itself: never narrower than it, whatever room the sides leave.
    Item {
        id: notchSpacer
        objectName: "notchSpacer"
        x: tile.x + tile.width
        width: Math.max(view.notchSize.width, meter.x - x)
        height: view.height
    }

    LevelMeter {
        id: meter
        objectName: "levelMeter"
        x: view.width - LiveActivityStyle.meterTrailingPadding - width
        y: (view.height - height) / 2
        width: LiveActivityStyle.meterWidth
        height: view.side
        source: view.levels
        color: view.accent
        playing: view.nowPlaying.isPlaying
        shown: view.shown
    }
}
