import QtQuick
import Nolta
import QtQuick.Window

// The two sides of a system activity around the notch, where the live activity has its cover and its
// meter: `leading` holds the symbol, `trailing` what the level shows.
Item {
    id: sides

    required property SystemDisplayFacade display
    required property size notchSize
    readonly property real side: notchSize.height - LiveActivityStyle.sideInset
    readonly property real pixelRatio: Screen.devicePixelRatio
    readonly property Item leading: symbol
    readonly property Item trailing: trailingPlace

    Accessible.ignored: true

    SymbolPicture {
        id: symbol
        objectName: "symbol"
        x: LiveActivityStyle.tileLeadingPadding
        y: Math.round((sides.height - height) / 2)
        side: sides.side
        name: sides.display.symbol
    }
    Item {
        id: trailingPlace
        objectName: "trailing"
        x: sides.width - LiveActivityStyle.meterTrailingPadding - width
        y: Math.round((sides.height - height) / 2)
        width: LiveActivityStyle.meterWidth
        height: sides.side
    }
}
