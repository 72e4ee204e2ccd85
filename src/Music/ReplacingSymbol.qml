import QtQuick
import Nolta

// A symbol that, when its name changes, is replaced down-up: the old one shrinks away, then the new one
// grows in with a spring.
Item {
    id: symbol

    property string name
    property real pointSize: 12

    property int front: 0
    property bool ready: false
    onNameChanged: {
        if (!ready)
            return
        const next = front === 0 ? 1 : 0
        slot(next).name = name
        front = next
    }
    Component.onCompleted: {
        first.name = name
        ready = true
    }
    function slot(index) { return index === 0 ? first : second }

    component Growth: AnimatedValue {
        property bool shown
        target: shown ? 1 : 0
        curve: shown ? AnimatedValue.Spring : AnimatedValue.EaseOut
        response: MusicStyle.replaceResponse
        dampingFraction: MusicStyle.replaceDamping
        duration: MusicStyle.replaceOut
        delay: shown ? MusicStyle.replaceOut : 0
    }
    Growth { id: firstGrowth; shown: symbol.front === 0 }
    Growth { id: secondGrowth; shown: symbol.front === 1 }

    SymbolImage {
        id: first
        objectName: "frontSymbol"
        anchors.centerIn: parent
        pointSize: symbol.pointSize
        scale: firstGrowth.value
        visible: scale > 0
    }
    SymbolImage {
        id: second
        anchors.centerIn: parent
        pointSize: symbol.pointSize
        scale: secondGrowth.value
        visible: scale > 0
    }
}
