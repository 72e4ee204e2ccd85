import QtQuick
import Nolta

// Four thin bars with their band labels below, dancing with the system's audio while music plays and
// resting at their floor otherwise. Measured levels come as they are analysed; its timeline runs only for
// the idle pattern, which moves by itself.
Item {
    id: meter

    required property LevelMeterSource source
    property color color: "white"
    property bool playing: false
    property bool shown: true

    readonly property real columnWidth: width / LevelMeterMetrics.labels.length
    // A pixel size is a whole number, so the labels' 5.5 go as a point size, which Qt turns into pixels at the
    // primary screen's logical dots per inch, rounded to a whole number.
    readonly property real labelPointSize: LiveActivityStyle.labelSize * 72
                                           / Math.round(Qt.application.screens[0].logicalPixelDensity * 25.4)

    Accessible.ignored: true

    Binding {
        target: meter.source
        property: "playing"
        value: meter.playing
    }
    Binding {
        target: meter.source
        property: "shown"
        value: meter.shown
    }

    FrameAnimation {
        objectName: "meterTimeline"
        running: meter.source.needsFrames
        onTriggered: meter.source.frame()
    }

    Repeater {
        model: LevelMeterMetrics.labels.length

        Item {
            id: column

            required property int index

            x: index * meter.columnWidth
            width: meter.columnWidth
            height: meter.height

            Text {
                id: label
                objectName: "levelLabel" + column.index
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                text: LevelMeterMetrics.labels[column.index]
                font.pointSize: meter.labelPointSize
                font.bold: true
                color: meter.color
                opacity: LiveActivityStyle.labelOpacity
            }

            Rectangle {
                id: bar
                objectName: "levelBar" + column.index

                readonly property real barScale: meter.source.barScales[column.index]

                x: (column.width - width) / 2
                width: LiveActivityStyle.barWidth
                height: Math.max(0, column.height - label.height - LiveActivityStyle.barLabelSpacing)
                radius: width / 2
                color: meter.color
                transform: Scale {
                    origin.y: bar.height / 2
                    yScale: bar.barScale
                }
            }
        }
    }
}
