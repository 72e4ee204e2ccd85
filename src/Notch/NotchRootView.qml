import QtQuick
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
    required property CameraFacade camera
    // The camera's picture, kept for the whole run; the opened content's mirror shows it, and between
    // openings it waits, hidden, in the window: out of the window its video sink would give up its graphics
    // context, and the next opening would make a new one.
    property Item cameraPreview: CameraPreview { objectName: "cameraPreview" }
    Item {
        id: previewHome
        visible: false
    }
    required property ShelfFacade shelf
    required property LevelMeterSource levelMeter
    required property SystemDisplayFacade systemDisplay

    readonly property bool isOpen: notch.isOpen
    // A volume, brightness or power change takes the live activity's place while it shows.
    readonly property bool showsSystemActivity: !isOpen && systemDisplay.showing
    readonly property bool showsLiveActivity: !isOpen && notch.liveActivityActive && !showsSystemActivity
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
    ShapeMotion {
        id: bodyWidth
        target: root.isOpen ? root.notch.openSize.width : root.notch.closedSize.width
        tolerance: 0.01
    }
    ShapeMotion {
        id: bodyHeight
        target: root.isOpen ? root.notch.openSize.height : root.notch.closedSize.height
        tolerance: 0.01
    }
    ShapeMotion {
        id: topRadius
        target: root.isOpen ? NotchMetrics.openTopRadius : NotchMetrics.closedTopRadius
        tolerance: 0.01
    }
    ShapeMotion {
        id: bottomRadius
        target: root.isOpen ? NotchMetrics.openBottomRadius : NotchMetrics.closedBottomRadius
        tolerance: 0.01
    }
    ShapeMotion { id: openness; target: root.isOpen ? 1 : 0 }
    readonly property bool shapeMoving: bodyWidth.moving || bodyHeight.moving || topRadius.moving || bottomRadius.moving
    // While the shape moves under the content, the content is cut to it in the window itself: the shape's
    // opaque inside first, then the content, then the cut, then the shape's edge and its shadow go behind
    // it; no layer, and the same pixels. This needs a window that starts each frame transparent, as the
    // notch panel's does.
    readonly property bool cutsContents: contents.visible && shapeMoving

    // The shape as drawn at this moment, in window coordinates; without a compositor the window is cut to it.
    NotchWindowShape {
        x: notchShape.x
        width: notchShape.width
        height: notchShape.height
        topRadius: topRadius.value
        bottomRadius: bottomRadius.value
    }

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

    // The opened content is made at each opening and goes once it has faded out; before it goes, the
    // camera's picture moves out of its mirror straight into the hidden holder, never leaving the window.
    readonly property bool showsOpenContent: root.isOpen || materialize.value > 0
    property bool makesOpenContent: false
    onShowsOpenContentChanged: {
        if (!showsOpenContent)
            cameraPreview.parent = previewHome
        makesOpenContent = showsOpenContent
    }
    Component.onCompleted: makesOpenContent = showsOpenContent

    AnimatedValue {
        id: systemActivityFade
        target: root.showsSystemActivity ? 1 : 0
        curve: AnimatedValue.EaseOut
        duration: 0.18
    }

    AnimatedValue {
        id: liveActivityFade
        target: root.showsLiveActivity ? 1 : 0
        curve: AnimatedValue.EaseOut
        duration: 0.18
    }

    // The shadow of the opened sheet, which has faded out within the window's band below the sheet.
    NotchShadow {
        id: shadow
        blur: NotchMetrics.shadowSigma
        // Blurred once for the open sheet, stretched while the sheet moves.
        restSize: Qt.size(root.notch.openSize.width + 2 * NotchMetrics.openTopRadius, root.notch.openSize.height)
        topRadius: NotchMetrics.openTopRadius
        bottomRadius: NotchMetrics.openBottomRadius
        x: notchShape.x - margin
        offset: NotchMetrics.shadowOffset
        y: notchShape.y + offset - margin
        width: notchShape.width + 2 * margin
        height: notchShape.height + 2 * margin
        opacity: NotchStyle.shadowOpacity * openness.value
        visible: openness.value > 0.002
        behind: root.cutsContents
        z: root.cutsContents ? 1 : 0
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
            region: root.cutsContents ? NotchShapeItem.Inside : NotchShapeItem.Whole
        }

        // What the shape holds, clipped to it. At rest the content keeps clear of the rounded corners and
        // the flares, so the shape's rectangle clips it the same; only while the shape moves under it is
        // the content cut to the outline.
        Item {
            id: contents
            anchors.fill: parent
            // Both read the fade itself: a child's `visible` is false while its parent is hidden.
            visible: liveActivityFade.value > 0 || systemActivityFade.value > 0 || openContentLoader.active
            clip: true

            // The closed notch's live activity: artwork and level bars beside the notch.
            Item {
                id: liveActivityPlace
                objectName: "liveActivityPlace"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 0
                width: root.notch.closedSize.width
                height: root.notch.closedSize.height
                opacity: liveActivityFade.value
                visible: liveActivityFade.value > 0

                // Made when it first shows, then kept. Loaded by its file's address, not by its type: its
                // cover mask brings Qt's graphical effects (with a shader compiler of some 8 MiB), which a
                // notch that never plays music does not need to load.
                Loader {
                    id: liveActivity
                    anchors.fill: parent
                    active: false
                    function make() {
                        if (active || !root.showsLiveActivity)
                            return
                        active = true
                        setSource(Qt.resolvedUrl("LiveActivityView.qml"),
                                  { nowPlaying: root.nowPlaying, levels: root.levelMeter,
                                    notchSize: root.notch.notchSize, shown: true })
                    }
                    Component.onCompleted: make()
                    Connections {
                        target: root
                        function onShowsLiveActivityChanged() { liveActivity.make() }
                    }
                    Binding {
                        target: liveActivity.item
                        when: liveActivity.item !== null
                        property: "notchSize"
                        value: root.notch.notchSize
                    }
                    Binding {
                        target: liveActivity.item
                        when: liveActivity.item !== null
                        property: "shown"
                        value: root.showsLiveActivity
                    }
                }
            }

            // The volume, brightness or power activity, where the live activity shows, fading the same way.
            Item {
                id: systemActivityPlace
                objectName: "systemActivityPlace"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 0
                // As wide as while it shows, also while it fades out under the narrowing shape.
                width: root.notch.widenedSize.width
                height: root.notch.widenedSize.height
                opacity: systemActivityFade.value
                visible: systemActivityFade.value > 0

                SystemActivityView {
                    anchors.fill: parent
                    display: root.systemDisplay
                    notchSize: root.notch.notchSize
                }
            }

            Loader {
                id: openContentLoader
                anchors.horizontalCenter: parent.horizontalCenter
                y: 0
                width: root.notch.openSize.width
                height: root.notch.openSize.height
                active: root.makesOpenContent
                opacity: materialize.value
                scale: 0.95 + 0.05 * materialize.value
                transformOrigin: Item.Top
                sourceComponent: OpenContent {
                    notch: root.notch
                    nowPlaying: root.nowPlaying
                    settingsMenu: root.settingsMenu
                    camera: root.camera
                    cameraPreview: root.cameraPreview
                    shelf: root.shelf
                }
            }

            NotchShape {
                anchors.fill: parent
                topRadius: topRadius.value
                bottomRadius: bottomRadius.value
                compositing: NotchShapeItem.Cut
                visible: root.cutsContents
            }
        }

        // The body's edge while the content is cut: behind the content's cut edge.
        NotchShape {
            anchors.fill: parent
            topRadius: topRadius.value
            bottomRadius: bottomRadius.value
            region: NotchShapeItem.Edge
            compositing: NotchShapeItem.Behind
            visible: root.cutsContents
            z: 1
        }

        NotchShape {
            id: hairline
            anchors.fill: parent
            topRadius: topRadius.value
            bottomRadius: bottomRadius.value
            fillColor: "transparent"
            strokeColor: Qt.rgba(1, 1, 1, SheetLook.hairlineOpacity)
            strokeWidth: SheetLook.hairlineWidth
            opacity: openness.value
            visible: openness.value > 0.002
            // The line lies just inside the shape: its outline grown by the line's width on every side,
            // squeezed into the shape's rectangle.
            transform: [
                Translate { x: hairline.strokeWidth; y: hairline.strokeWidth },
                Scale {
                    xScale: hairline.width / (hairline.width + 2 * hairline.strokeWidth)
                    yScale: hairline.height / (hairline.height + 2 * hairline.strokeWidth)
                }
            ]
        }

        DropArea {
            anchors.fill: parent
            keys: ["text/uri-list"]
            onEntered: drag => {
                drag.accept(Qt.CopyAction)
                root.notch.isDropTargeted = true
            }
            // Every answer to the source says copy: one that says move would let it delete the files.
            onPositionChanged: drag => drag.accept(Qt.CopyAction)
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
