import QtQuick
import Nolta

// The opened notch: the header row at the height of the notch, then the mirror, the music panel and the
// shelf side by side.
Item {
    id: content

    required property NotchModelFacade notch
    required property NowPlayingFacade nowPlaying
    required property NativeSettingsMenu settingsMenu
    required property CameraFacade camera
    required property Item cameraPreview
    required property ShelfFacade shelf

    NotchHeader {
        id: header
        width: content.width
        height: content.notch.notchSize.height
        notch: content.notch
        settingsMenu: content.settingsMenu
        shelf: content.shelf
    }

    Item {
        id: row
        x: NotchStyle.contentSideInset
        y: header.height + NotchStyle.rowTopInset
        width: content.width - 2 * NotchStyle.contentSideInset
        height: content.height - header.height - NotchStyle.rowTopInset - NotchStyle.rowBottomInset

        Item {
            id: mirrorPlace
            objectName: "mirrorPlace"
            width: MirrorStyle.diameter
            height: row.height

            MirrorView {
                anchors.centerIn: parent
                camera: content.camera
                notch: content.notch
                preview: content.cameraPreview
            }
        }
        // The music panel goes here: all the width the others leave, 360 = 780 − 2 × 22 − 122 − 214 − 2 × 20.
        Item {
            id: musicPlace
            objectName: "musicPlace"
            x: mirrorPlace.width + NotchStyle.rowSpacing
            width: shelfPlace.x - NotchStyle.rowSpacing - x
            height: row.height

            MusicView {
                anchors.fill: parent
                nowPlaying: content.nowPlaying
            }
        }
        Item {
            id: shelfPlace
            objectName: "shelfPlace"
            x: row.width - width
            width: ShelfStyle.width
            height: row.height

            ShelfView {
                anchors.fill: parent
                shelf: content.shelf
                isTargeted: content.notch.isDropTargeted
            }
        }
    }
}
