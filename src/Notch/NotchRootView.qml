import QtQuick
import Qt5Compat.GraphicalEffects
import Nolta

// The notch window's content: one black shape hanging from the top centre. Closed it hugs the notch (wider
// while music plays, for the live activity); open it is a sheet with the header, the mirror, the music
// panel and the shelf. Files dropped on it go to the shelf.
Item {
    id: root

    required property NotchModelFacade notch
    required property NowPlayingFacade nowPlaying
    required property ViewEnvironment environment
    required property NativeSettingsMenu settingsMenu
    required property NotchDropTarget dropTarget

    // The shape as drawn at this moment, in this item's coordinates; without a compositor the window is
    // cut to it.
    readonly property real shapeX: notchShape.x
    readonly property real shapeWidth: notchShape.width
    readonly property real shapeHeight: notchShape.height
    readonly property real shapeTopRadius: topRadius.value
    readonly property real shapeBottomRadius: bottomRadius.value

    readonly property bool isOpen: notch.isOpen
    readonly property bool showsLiveActivity: !isOpen && notch.liveActivityActive
    readonly property real notchHeight: notch.notchSize.height
    readonly property real openHeight: notchHeight + 150
    readonly property bool reduceMotion: environment.reduceMotion

    anchors.fill: parent
    // Always the dark scheme, whatever the desktop's.
    palette.window: "black"
    palette.base: "black"
    palette.windowText: "white"
    palette.text: "white"
    palette.buttonText: "white"
    palette.button: Qt.rgba(1, 1, 1, 0.12)

    onIsOpenChanged: environment.refresh()
    Connections {
        target: root.notch
        function onLiveActivityActiveChanged() { root.environment.refresh() }
    }

    // Opening, closing and the live activity move the shape with one spring (or, for reduced motion,
    // 0.2 s ease-in-out): its size, both radii, the shadow and the hairline.
    component ShapeMotion: AnimatedValue {
        curve: root.reduceMotion ? AnimatedValue.EaseInOut : AnimatedValue.Spring
        duration: 0.2
        response: 0.38
        dampingFraction: 0.9
    }
    ShapeMotion { id: bodyWidth; target: root.isOpen ? 780 : root.notch.closedSize.width; tolerance: 0.01 }
    ShapeMotion { id: bodyHeight; target: root.isOpen ? root.openHeight : root.notch.closedSize.height; tolerance: 0.01 }
    ShapeMotion { id: topRadius; target: root.isOpen ? 12 : 6; tolerance: 0.01 }
    ShapeMotion { id: bottomRadius; target: root.isOpen ? 32 : 10; tolerance: 0.01 }
    ShapeMotion { id: openness; target: root.isOpen ? 1 : 0 }

    // The opened content appears after 0.06 s with a spring and leaves quickly, fading and shrinking
    // towards the top centre.
    AnimatedValue {
        id: materialize
        target: root.isOpen ? 1 : 0
        curve: root.isOpen && !root.reduceMotion ? AnimatedValue.Spring : AnimatedValue.EaseOut
        response: 0.42
        dampingFraction: 1
        duration: root.isOpen ? 0.2 : 0.12
        delay: root.isOpen && !root.reduceMotion ? 0.06 : 0
    }

    AnimatedValue {
        id: liveActivityFade
        target: root.showsLiveActivity ? 1 : 0
        curve: AnimatedValue.EaseOut
        duration: 0.18
    }

    // Shadow: black 0.55, blur radius 24 (a Gaussian of σ 12, so that it has faded out within the
    // window's 40 points below the sheet), 12 down.
    NotchShadow {
        id: shadow
        blur: 12
        x: notchShape.x - margin
        y: notchShape.y + 12 - margin
        width: notchShape.width + 2 * margin
        height: notchShape.height + 2 * margin
        topRadius: topRadius.value
        bottomRadius: bottomRadius.value
        opacity: 0.55 * openness.value
        visible: openness.value > 0.002
    }

    Item {
        id: notchShape
        objectName: "notchShape"
        x: (root.width - width) / 2
        y: 0
        width: bodyWidth.value + 2 * topRadius.value
        height: bodyHeight.value

        NotchShape {
            id: body
            anchors.fill: parent
            topRadius: topRadius.value
            bottomRadius: bottomRadius.value
        }

        // What the shape holds, clipped to it.
        Item {
            id: contents
            anchors.fill: parent
            visible: liveActivityPlace.visible || openContentLoader.active
            layer.enabled: visible
            layer.effect: OpacityMask { maskSource: body }

            // The closed notch's live activity (artwork and level bars beside the notch) goes here.
            Item {
                id: liveActivityPlace
                objectName: "liveActivityPlace"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 0
                width: root.notch.closedSize.width
                height: root.notch.closedSize.height
                opacity: liveActivityFade.value
                visible: opacity > 0
            }

            Loader {
                id: openContentLoader
                anchors.horizontalCenter: parent.horizontalCenter
                y: 0
                width: 780
                height: root.openHeight
                active: root.isOpen || materialize.value > 0
                opacity: materialize.value
                scale: 0.95 + 0.05 * materialize.value
                transformOrigin: Item.Top
                sourceComponent: OpenContent {
                    notch: root.notch
                    settingsMenu: root.settingsMenu
                }
            }
        }

        NotchShape {
            id: hairline
            anchors.fill: parent
            topRadius: topRadius.value
            bottomRadius: bottomRadius.value
            fillColor: "transparent"
            strokeColor: Qt.rgba(1, 1, 1, 0.08)
            strokeWidth: 1
            opacity: openness.value
            visible: openness.value > 0.002
            // Half of the line lies outside the shape.
            layer.sourceRect: Qt.rect(-1, -1, width + 2, height + 2)
        }

        DropArea {
            anchors.fill: parent
            keys: ["text/uri-list"]
            onEntered: drag => {
                drag.accept(Qt.CopyAction)
                root.notch.isDropTargeted = true
            }
            onExited: root.notch.isDropTargeted = false
            onDropped: drop => {
                root.notch.isDropTargeted = false
                // Copy: the shelf only refers to the files; the source must never delete them.
                if (root.dropTarget.drop(drop.urls))
                    drop.accept(Qt.CopyAction)
                else
                    drop.accepted = false
            }
        }
    }
}
