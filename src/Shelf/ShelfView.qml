import QtQuick
import QtQuick.Shapes
import Nolta

// The shelf in the opened notch: a rounded, softly outlined drop zone that invites files while it is empty
// and otherwise shows them as a row of tiles, scrolling sideways without a scroll bar.
Item {
    id: view

    required property ShelfFacade shelf
    required property bool isTargeted

    readonly property bool isEmpty: shelf.count === 0
    // Tiles there when the view appears simply show; later ones enter with their transition.
    property bool showsEntrances: false
    // The tiles are made once the row has said which ones it wants, not those an earlier view wanted.
    property bool makesTiles: false
    Component.onCompleted: {
        row.showTilesNear()
        makesTiles = true
        showsEntrances = true
    }

    // Outside the view's own animations: it follows the drop flag as the notch does, at once.
    scale: isTargeted ? ShelfStyle.targetedScale : 1

    component ItemsMotion: AnimatedValue {
        response: ShelfStyle.itemsResponse
        dampingFraction: ShelfStyle.itemsDampingFraction
    }
    component TargetedMotion: AnimatedValue {
        curve: AnimatedValue.EaseOut
        duration: ShelfStyle.targetedDuration
    }
    TargetedMotion { id: targeted; target: view.isTargeted ? 1 : 0 }
    ItemsMotion { id: filled; target: view.isEmpty ? 0 : 1 }

    function clamped(v) { return Math.max(0, Math.min(1, v)) }
    function mix(a, b, t) { return a + (b - a) * t }

    Rectangle {
        objectName: "shelfFill"
        anchors.fill: parent
        radius: ShelfStyle.cornerRadius
        color: Qt.rgba(1, 1, 1, view.mix(ShelfStyle.fillOpacity, ShelfStyle.targetedFillOpacity, targeted.value))
    }

    // The outline, inside the edge; dashed while a drag hovers or while there is nothing to show.
    Shape {
        id: border
        objectName: "shelfBorder"
        anchors.fill: parent
        readonly property bool dashed: view.isTargeted || view.isEmpty
        readonly property real opacityNow: view.mix(
            view.mix(ShelfStyle.emptyBorderOpacity, ShelfStyle.filledBorderOpacity, view.clamped(filled.value)),
            ShelfStyle.targetedBorderOpacity, targeted.value)
        readonly property real inset: ShelfStyle.borderWidth / 2
        readonly property real r: ShelfStyle.cornerRadius - inset
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true

        ShapePath {
            strokeColor: Qt.rgba(1, 1, 1, border.opacityNow)
            strokeWidth: ShelfStyle.borderWidth
            fillColor: "transparent"
            strokeStyle: border.dashed ? ShapePath.DashLine : ShapePath.SolidLine
            // In units of the line's width.
            dashPattern: [ShelfStyle.dashLength / ShelfStyle.borderWidth, ShelfStyle.dashLength / ShelfStyle.borderWidth]
            joinStyle: ShapePath.MiterJoin
            miterLimit: 10
            capStyle: ShapePath.FlatCap
            startX: border.inset + border.r
            startY: border.inset
            PathLine { x: border.width - border.inset - border.r; y: border.inset }
            PathArc { x: border.width - border.inset; y: border.inset + border.r; radiusX: border.r; radiusY: border.r }
            PathLine { x: border.width - border.inset; y: border.height - border.inset - border.r }
            PathArc { x: border.width - border.inset - border.r; y: border.height - border.inset; radiusX: border.r; radiusY: border.r }
            PathLine { x: border.inset + border.r; y: border.height - border.inset }
            PathArc { x: border.inset; y: border.height - border.inset - border.r; radiusX: border.r; radiusY: border.r }
            PathLine { x: border.inset; y: border.inset + border.r }
            PathArc { x: border.inset + border.r; y: border.inset; radiusX: border.r; radiusY: border.r }
        }
    }

    // The prompt of the empty shelf.
    Column {
        id: prompt
        objectName: "shelfPrompt"
        anchors.centerIn: parent
        spacing: ShelfStyle.promptSpacing
        opacity: 1 - view.clamped(filled.value)
        visible: opacity > 0

        readonly property color tint: Qt.rgba(1, 1, 1, view.mix(ShelfStyle.promptOpacity, ShelfStyle.targetedPromptOpacity, targeted.value))

        // One bounce for every arrival and leaving of a drag.
        property int bounces: 0
        Connections {
            target: view
            function onIsTargetedChanged() { prompt.bounces += 1 }
        }
        AnimatedValue {
            id: bounce
            target: prompt.bounces % 2
            curve: AnimatedValue.EaseInOut
            duration: 0.3
        }

        Item {
            id: symbol
            objectName: "shelfPromptSymbol"
            anchors.horizontalCenter: parent.horizontalCenter
            width: outlined.width
            height: outlined.height
            scale: 1 + 0.18 * Math.sin(Math.PI * bounce.value)
            readonly property string name: view.isTargeted ? "tray.and.arrow.down.fill" : "tray.and.arrow.down"

            // The outline gives way to the filled tray, shrinking as it fades while the other grows in.
            SymbolImage {
                id: outlined
                name: "tray.and.arrow.down"
                pointSize: ShelfStyle.promptSymbolSize
                color: prompt.tint
                opacity: 1 - targeted.value
                scale: 1 - 0.25 * targeted.value
                visible: opacity > 0
            }
            SymbolImage {
                name: "tray.and.arrow.down.fill"
                pointSize: ShelfStyle.promptSymbolSize
                color: prompt.tint
                opacity: targeted.value
                scale: 0.75 + 0.25 * targeted.value
                visible: opacity > 0
            }
        }

        Item {
            objectName: "shelfPromptText"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(dropHere.implicitWidth, release.implicitWidth)
            height: dropHere.implicitHeight
            readonly property string text: view.isTargeted ? release.text : dropHere.text

            component PromptText: Text {
                anchors.horizontalCenter: parent.horizontalCenter
                font.pixelSize: ShelfStyle.promptTextSize
                font.weight: Font.DemiBold
                color: prompt.tint
                visible: opacity > 0
            }
            PromptText { id: dropHere; text: "Dateien hierher ziehen"; opacity: 1 - targeted.value }
            PromptText { id: release; text: "Loslassen zum Ablegen"; opacity: targeted.value }
        }
    }

    // The tiles, in the shelf's order.
    Flickable {
        id: row
        objectName: "shelfRow"
        anchors.fill: parent
        clip: true
        interactive: false  // a press on a tile drags the file, never the row
        contentWidth: ShelfStyle.rowWidth(view.shelf.count)
        contentHeight: height
        opacity: view.clamped(filled.value)
        visible: tiles.count > 0

        onContentWidthChanged: contentX = Math.max(0, Math.min(contentX, contentWidth - width))

        // Tiles exist for the row positions in view and a view's width either side, whatever the shelf's
        // length: scrolling shows them drawn, and each asks for its picture as it is made. Both ends are
        // handed over at once: an end moved alone would ask for all the tiles between.
        function showTilesNear() {
            view.shelf.tiles.showSlots(ShelfStyle.slotAt(contentX - ShelfStyle.nearViews * width),
                                       ShelfStyle.slotAt(contentX + (1 + ShelfStyle.nearViews) * width))
        }
        onContentXChanged: showTilesNear()
        onWidthChanged: showTilesNear()

        WheelHandler {
            onWheel: event => {
                const step = event.pixelDelta.x !== 0 || event.pixelDelta.y !== 0
                    ? (event.pixelDelta.x !== 0 ? event.pixelDelta.x : event.pixelDelta.y)
                    : (event.angleDelta.x !== 0 ? event.angleDelta.x : event.angleDelta.y) / 120 * ShelfStyle.tileStride / 2
                row.contentX = Math.max(0, Math.min(row.contentX - step, row.contentWidth - row.width))
            }
        }

        Repeater {
            id: tiles
            model: view.makesTiles ? view.shelf.tiles : null
            delegate: ShelfTile {
                shelf: view.shelf
                entersWithTransition: view.showsEntrances
                y: (row.height - height) / 2
            }
        }
    }
}
