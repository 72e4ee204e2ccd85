import QtQuick
import Nolta

// The opened notch: the header row at the height of the notch, then the mirror, the music panel and the
// shelf side by side.
Item {
    id: content

    required property NotchModelFacade notch
    required property NativeSettingsMenu settingsMenu

    NotchHeader {
        id: header
        width: content.width
        height: content.notch.notchSize.height
        notch: content.notch
        settingsMenu: content.settingsMenu
    }

    Item {
        id: row
        x: 22
        y: header.height + 4
        width: content.width - 2 * 22
        height: content.height - header.height - 4 - 20

        // The camera mirror goes here (diameter 122).
        Item {
            id: mirrorPlace
            objectName: "mirrorPlace"
            width: 122
            height: row.height
        }
        // The music panel goes here: all the width the others leave.
        Item {
            id: musicPlace
            objectName: "musicPlace"
            x: mirrorPlace.width + 20
            width: row.width - mirrorPlace.width - shelfPlace.width - 2 * 20
            height: row.height
        }
        // The shelf goes here.
        Item {
            id: shelfPlace
            objectName: "shelfPlace"
            x: row.width - width
            width: 214
            height: row.height
        }
    }
}
