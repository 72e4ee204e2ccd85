import QtQuick

// A time such as "1:02:05" whose digits all take the width of the widest one, so it does not jitter
// sideways as they change.
Row {
    id: time

    property string text
    property font font
    property color color: "white"

    FontMetrics {
        id: metrics
        font: time.font
    }
    readonly property real digitWidth: {
        let widest = 0
        for (let d = 0; d <= 9; ++d)
            widest = Math.max(widest, metrics.advanceWidth(String(d)))
        return Math.ceil(widest)
    }

    Repeater {
        model: time.text.length
        Text {
            required property int index
            readonly property string character: time.text.charAt(index)
            width: character >= "0" && character <= "9" ? time.digitWidth : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: character
            font: time.font
            color: time.color
        }
    }
}
