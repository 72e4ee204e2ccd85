import QtQuick
import Nolta

// The header row of the opened notch: the part behind the camera housing stays empty, the buttons sit at
// the right end.
Item {
    id: header

    required property NotchModelFacade notch
    required property NativeSettingsMenu settingsMenu
    required property ShelfFacade shelf
    readonly property bool shelfHasItems: shelf.count > 0

    Item {
        objectName: "notchBlock"
        x: (header.width - width) / 2
        width: header.notch.notchSize.width
        height: header.height
    }

    AnimatedValue {
        id: clearButtonShown
        target: header.shelfHasItems ? 1 : 0
        response: 0.3
        dampingFraction: 1
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: NotchStyle.headerInset
        anchors.verticalCenter: parent.verticalCenter
        spacing: NotchStyle.headerSpacing

        // Enters and leaves growing from 0.9 and fading.
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: clearButton.implicitWidth
            height: clearButton.implicitHeight
            visible: clearButtonShown.value > 0
            opacity: clearButtonShown.value
            scale: 0.9 + 0.1 * clearButtonShown.value

            PillButtonStyle {
                id: clearButton
                objectName: "clearShelfButton"
                anchors.fill: parent
                text: "Ablage leeren"
                focusPolicy: Qt.NoFocus
                onClicked: header.shelf.clear()
            }
        }

        SettingsMenu {
            anchors.verticalCenter: parent.verticalCenter
            settingsMenu: header.settingsMenu
            sheet: header
        }
    }
}
