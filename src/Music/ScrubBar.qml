import QtQuick
import Nolta

// The playback position as a bar with the elapsed and the remaining time under it. It redraws four times
// a second while it is shown and whenever the model moves; hovered or dragged it thickens and brightens;
// a click or a drag seeks.
Item {
    id: bar

    required property NowPlayingFacade nowPlaying
    // The position under the pointer while a drag is in progress; negative otherwise.
    property real dragFraction: -1
    readonly property bool hovering: hover.hovered
    // The model's position at the latest redraw.
    property real playbackElapsed: 0

    objectName: "scrubBar"
    implicitHeight: barArea.height + ScrubBarMetrics.rowSpacing + timeRow.height

    readonly property var frame: ScrubBarLogic.frame(nowPlaying.duration, playbackElapsed, dragFraction, hovering,
                                                     barArea.width)
    readonly property bool active: hovering || dragFraction >= 0
    opacity: frame.opacity

    Accessible.role: Accessible.Slider
    Accessible.name: "Wiedergabeposition"

    function redraw() { playbackElapsed = nowPlaying.elapsedNow() }
    Component.onCompleted: redraw()
    Timeline {
        objectName: "scrubTimeline"
        interval: ScrubBarMetrics.timelineInterval
        running: bar.visible
        onTick: bar.redraw()
    }
    Connections {
        target: bar.nowPlaying
        function onDurationChanged() { bar.redraw() }
        function onIsPlayingChanged() { bar.redraw() }
        function onElapsedAnchorChanged() { bar.redraw() }
        function onAnchorDateChanged() { bar.redraw() }
    }

    readonly property bool accepts: ScrubBarLogic.acceptsDrag(nowPlaying.duration)
    HoverHandler {
        id: hover
        enabled: bar.accepts
    }

    component Activeness: AnimatedValue {
        response: MusicStyle.scrubResponse
        dampingFraction: MusicStyle.scrubDamping
    }
    Activeness { id: thickness; target: bar.frame.barHeight; tolerance: 0.01 }
    Activeness {
        id: fillOpacity
        target: bar.active ? MusicStyle.scrubActiveFillOpacity : MusicStyle.scrubIdleFillOpacity
    }
    Activeness {
        id: timeOpacity
        target: bar.active ? MusicStyle.scrubActiveTimeOpacity : MusicStyle.scrubIdleTimeOpacity
    }

    Item {
        id: barArea
        objectName: "scrubBarArea"
        width: bar.width
        height: ScrubBarMetrics.barAreaHeight
        Accessible.ignored: true

        Rectangle {
            objectName: "scrubTrack"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: thickness.value
            radius: height / 2
            color: Qt.rgba(1, 1, 1, MusicStyle.scrubTrackOpacity)
        }
        Rectangle {
            objectName: "scrubFill"
            anchors.verticalCenter: parent.verticalCenter
            width: ScrubBarLogic.fillWidth(bar.frame.fraction, thickness.value, barArea.width)
            height: thickness.value
            radius: height / 2
            color: Qt.rgba(1, 1, 1, fillOpacity.value)
        }

        // A plain click is a drag of length zero.
        MouseArea {
            anchors.fill: parent
            enabled: bar.accepts
            preventStealing: true
            onPressed: mouse => bar.dragFraction = ScrubBarLogic.dragFraction(mouse.x, width)
            onPositionChanged: mouse => {
                if (pressed)
                    bar.dragFraction = ScrubBarLogic.dragFraction(mouse.x, width)
            }
            onReleased: {
                if (bar.dragFraction >= 0)
                    bar.nowPlaying.seek(ScrubBarLogic.seekTarget(bar.frame.duration, bar.dragFraction))
                bar.dragFraction = -1
                bar.redraw()
            }
            onCanceled: bar.dragFraction = -1
        }
    }

    Item {
        id: timeRow
        y: barArea.height + ScrubBarMetrics.rowSpacing
        width: bar.width
        height: elapsedText.height
        Accessible.ignored: true

        component Time: TimeText {
            font.pixelSize: MusicStyle.scrubTimeFontSize
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, timeOpacity.value)
        }
        Time {
            id: elapsedText
            objectName: "elapsedText"
            text: bar.frame.elapsedText
        }
        Time {
            objectName: "remainingText"
            anchors.right: parent.right
            text: bar.frame.remainingText
        }
    }
}
