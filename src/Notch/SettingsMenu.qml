import QtQuick
import QtQuick.Templates as T
import Nolta

// The gear at the right end of the header; pressing it opens the native settings menu below it.
T.AbstractButton {
    id: gear

    required property NativeSettingsMenu settingsMenu
    // The sheet, whose right edge the menu keeps within when it can.
    required property Item sheet

    objectName: "settingsButton"

    implicitWidth: 26
    implicitHeight: 22
    padding: 0
    background: null
    focusPolicy: Qt.NoFocus
    // No hover look: the sheet asks Qt Quick for no hover delivery on every pointer move.
    hoverEnabled: false
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: "Einstellungen"

    contentItem: Item {
        SymbolImage {
            anchors.centerIn: parent
            name: "gearshape.fill"
            pointSize: 12
            color: Qt.rgba(1, 1, 1, 0.5)
            opacity: gear.pressed ? 0.7 : 1
        }
    }

    onPressed: settingsMenu.popup(gear.mapToGlobal(0, gear.height), sheet.mapToGlobal(sheet.width, 0).x)
}
