import QtQuick
import Nolta

// One line of text, cut at its end, that cross-fades to a new text over 0.25 s ease-in-out.
Item {
    id: line

    property string text
    property font font
    property color color: "white"

    implicitHeight: first.implicitHeight

    // The slot in front shows `text`; the other fades out with the previous one.
    property int front: 0
    property bool ready: false
    onTextChanged: {
        if (!ready)
            return
        const next = front === 0 ? 1 : 0
        slot(next).text = text
        front = next
    }
    Component.onCompleted: {
        first.text = text
        ready = true
    }
    function slot(index) { return index === 0 ? first : second }

    component Slot: Text {
        width: line.width
        font: line.font
        color: line.color
        elide: Text.ElideRight
        maximumLineCount: 1
        textFormat: Text.PlainText
    }
    component Fade: AnimatedValue {
        curve: AnimatedValue.EaseInOut
        duration: MusicStyle.titleFade
    }
    Fade { id: firstShown; target: line.front === 0 ? 1 : 0 }
    Fade { id: secondShown; target: line.front === 1 ? 1 : 0 }

    Slot {
        id: first
        objectName: "front"
        opacity: firstShown.value
        visible: opacity > 0
    }
    Slot {
        id: second
        opacity: secondShown.value
        visible: opacity > 0
    }
}
