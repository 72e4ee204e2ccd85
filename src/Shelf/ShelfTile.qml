import QtQuick
import QtQuick.Window
import Nolta

// One file on the shelf: its picture above its name. Dragged, it hands its file to another program;
// a double click opens it; the context menu opens, reveals or removes it; hovered, it offers a remove
// button at its top-right corner.
Item {
    id: tile

    required property ShelfFacade shelf
    required property string itemId
    required property string url
    required property string name
    required property string shownName
    required property bool leaving
    required property int slot
    // Its picture's image source; none until the picture has come. A leaving tile keeps it.
    required property string picture
    // Its entry has just come onto the shelf.
    required property bool arriving
    property bool entersWithTransition: false

    readonly property bool hovering: !leaving && (area.containsMouse || removeButtonPlace.hovered)

    objectName: "shelfTile"
    width: ShelfStyle.tileWidth
    height: ShelfStyle.tileHeight
    x: position.value
    enabled: !leaving

    Accessible.role: Accessible.Button
    Accessible.name: name

    component ItemsMotion: AnimatedValue {
        response: ShelfStyle.itemsResponse
        dampingFraction: ShelfStyle.itemsDampingFraction
    }
    ItemsMotion { id: position; target: ShelfStyle.tileX(tile.slot) }
    // In as its entry arrives (unless it was there when the shelf appeared), out once its entry has gone.
    property bool arrived: !(entersWithTransition && arriving)
    ItemsMotion {
        id: presence
        target: tile.arrived && !tile.leaving ? 1 : 0
        onMovingChanged: if (!moving && tile.leaving) tile.shelf.tiles.forget(tile.itemId)
    }

    opacity: Math.max(0, Math.min(1, presence.value))
    scale: ShelfStyle.tileEnterScale + (1 - ShelfStyle.tileEnterScale) * presence.value

    Component.onCompleted: {
        arrived = true
        if (leaving)
            shelf.tiles.forget(itemId)
        else if (tile.picture === "")
            shelf.loadThumbnail(itemId, Screen.devicePixelRatio)
    }

    AnimatedValue {
        id: hover
        target: tile.hovering ? 1 : 0
        response: ShelfStyle.hoverResponse
        dampingFraction: ShelfStyle.hoverDampingFraction
    }

    Rectangle {
        objectName: "tileBackground"
        anchors.fill: parent
        radius: ShelfStyle.tileCornerRadius
        color: Qt.rgba(1, 1, 1, ShelfStyle.hoverOpacity * hover.value)
        visible: hover.value > 0
    }

    Item {
        id: frame
        x: (tile.width - width) / 2
        y: ShelfStyle.tileVerticalPadding
        width: ShelfMetrics.pictureSize
        height: ShelfMetrics.pictureSize

        Image {
            objectName: "placeholderShadow"
            x: -ShelfMetrics.pictureMargin
            y: -ShelfMetrics.pictureMargin
            width: ShelfMetrics.pictureSize + 2 * ShelfMetrics.pictureMargin
            height: width
            sourceSize: drawnPicture.sourceSize
            source: drawnPicture.status !== Image.Ready ? "image://shelfpicture/placeholder-shadow" : ""
            asynchronous: true
            visible: drawnPicture.status !== Image.Ready
        }
        Rectangle {
            objectName: "picturePlaceholder"
            anchors.fill: parent
            radius: ShelfMetrics.placeholderRadius
            color: Qt.rgba(1, 1, 1, ShelfMetrics.placeholderOpacity)
            visible: drawnPicture.status !== Image.Ready
        }
        // The picture fitted into the frame, its shadow drawn in around it.
        Image {
            id: drawnPicture
            objectName: "picture"
            x: -ShelfMetrics.pictureMargin
            y: -ShelfMetrics.pictureMargin
            width: ShelfMetrics.pictureSize + 2 * ShelfMetrics.pictureMargin
            height: width
            sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
            source: tile.picture
            asynchronous: true
            smooth: true
        }
    }

    Text {
        id: label
        objectName: "tileName"
        x: ShelfStyle.tileHorizontalPadding
        y: frame.y + frame.height + ShelfStyle.columnSpacing
        width: ShelfMetrics.nameWidth
        height: ShelfStyle.nameHeight
        text: tile.shownName
        textFormat: Text.PlainText
        font.pixelSize: ShelfMetrics.nameSize
        font.weight: Font.Medium
        color: Qt.rgba(1, 1, 1, ShelfStyle.nameOpacity)
        wrapMode: Text.Wrap
        maximumLineCount: ShelfMetrics.nameLines
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignTop
        Accessible.ignored: true
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        property point pressedAt
        property bool dragging: false

        onPressed: mouse => {
            toolTip.stop()
            tile.shelf.showToolTip("", Qt.point(0, 0))
            if (mouse.button === Qt.RightButton) {
                const at = area.mapToGlobal(mouse.x, mouse.y)
                tile.shelf.showMenu(tile.itemId, at)
            } else {
                pressedAt = Qt.point(mouse.x, mouse.y)
            }
        }
        onPositionChanged: mouse => {
            if (!(mouse.buttons & Qt.LeftButton) || dragging) {
                toolTip.restart()
                return
            }
            const distance = Math.max(Math.abs(mouse.x - pressedAt.x), Math.abs(mouse.y - pressedAt.y))
            if (distance >= Qt.styleHints.startDragDistance) {
                dragging = true
                tile.shelf.drag(tile.itemId, tile)
                dragging = false
            }
        }
        onDoubleClicked: mouse => {
            if (mouse.button === Qt.LeftButton)
                tile.shelf.open(tile.url)
        }
        onContainsMouseChanged: {
            if (containsMouse) {
                toolTip.restart()
            } else {
                toolTip.stop()
                tile.shelf.showToolTip("", Qt.point(0, 0))
            }
        }
    }

    // The whole name by the pointer once it rests on the tile.
    Timer {
        id: toolTip
        interval: 700
        onTriggered: {
            if (area.containsMouse && !area.pressed)
                tile.shelf.showToolTip(tile.name, area.mapToGlobal(area.mouseX, area.mouseY + 18))
        }
    }

    // Grows in from half its size while the pointer is on the tile; made only then, so a long shelf
    // opens without a button per tile.
    Loader {
        id: removeButtonPlace
        objectName: "removeButtonPlace"
        active: hover.value > 0.001
        x: tile.width - width + ShelfStyle.removeOffset
        y: -ShelfStyle.removeOffset
        opacity: hover.value
        scale: ShelfStyle.removeEnterScale + (1 - ShelfStyle.removeEnterScale) * hover.value
        readonly property bool hovered: item ? item.hovered : false

        sourceComponent: PressableStyle {
            objectName: "removeButton"
            pressedScale: ShelfStyle.removePressedScale
            hoverEnabled: true
            focusPolicy: Qt.NoFocus
            Accessible.name: tile.name + " entfernen"
            contentItem: Item {
                implicitWidth: disc.width
                implicitHeight: disc.height
                SymbolImage {
                    id: disc
                    name: "circle.fill"
                    pointSize: ShelfStyle.removeSymbolSize
                    color: Qt.rgba(1, 1, 1, ShelfStyle.removeDiscOpacity)
                }
                SymbolImage {
                    anchors.fill: disc
                    name: "xmark"
                    pointSize: ShelfStyle.removeSymbolSize
                    color: "black"
                }
            }
            onClicked: tile.shelf.remove(tile.itemId)
        }
    }
}
