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

    readonly property real side: notchSize.height - LiveActivityMetrics.sideInset

    Accessible.role: Accessible.StaticText
    Accessible.name: "Läuft: " + nowPlaying.title

    Item {
        id: tile
        objectName: "artworkTile"
        x: LiveActivityMetrics.tileLeadingPadding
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
            radius: LiveActivityMetrics.tileCornerRadius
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
            pointSize: LiveActivityMetrics.noteSymbolSize
            color: view.nowPlaying.accent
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
        x: view.width - LiveActivityMetrics.meterTrailingPadding - width
        y: (view.height - height) / 2
        width: LiveActivityMetrics.meterWidth
        height: view.side
        source: view.levels
        color: view.nowPlaying.accent
        playing: view.nowPlaying.isPlaying
        shown: view.shown
    }
}
