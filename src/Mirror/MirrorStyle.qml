pragma Singleton
import QtQml

// The mirror's sizes, opacities and motions, in points and seconds: `MirrorStyle.rimWidth`.
QtObject {
    // A circle this wide, in its own place of the opened content's row.
    readonly property real diameter: 122
    // The disc behind the picture: white 0.06.
    readonly property real discOpacity: 0.06
    // The picture fades in while shrinking from 1.06 to 1 as the camera runs, ease-out over 0.35 s, and back.
    readonly property real pictureHiddenScale: 1.06
    readonly property real pictureFadeDuration: 0.35
    // The rim: 1 point inside the circle, white 0.1, brighter while the ring light is on.
    readonly property real rimWidth: 1
    readonly property real rimOpacity: 0.1
    readonly property real rimLitOpacity: 0.5

    // While the camera starts: the person symbol, 30 points, white 0.3. No camera: the warning, 22, white 0.4.
    readonly property real startingSymbolSize: 30
    readonly property real startingSymbolOpacity: 0.3
    readonly property real unavailableSymbolSize: 22
    readonly property real unavailableSymbolOpacity: 0.4

    // Access refused: the whole circle is a button with the symbol (20) over two lines of text (11), 6 apart,
    // white 0.7; pressed it shrinks to 0.95.
    readonly property real permissionSymbolSize: 20
    readonly property real permissionTextSize: 11
    readonly property real permissionSpacing: 6
    readonly property real permissionOpacity: 0.7
    readonly property real permissionPressedScale: 0.95

    // The ring-light toggle: a bulb of 11 points on a 26-point circle of black 0.55, on the mirror's lower edge
    // (its bottom 4 below the mirror's), growing in from 0.6; pressed it shrinks to 0.88.
    readonly property real toggleSize: 26
    readonly property real toggleSymbolSize: 11
    readonly property real toggleBackgroundOpacity: 0.55
    readonly property real toggleDrop: 4
    readonly property real toggleHiddenScale: 0.6
    readonly property real togglePressedScale: 0.88
    // Switching the ring light replaces the bulb: the old one shrinks to this while fading, the new one grows from it.
    readonly property real symbolReplaceScale: 0.6
    // The toggle's help text appears after the pointer rests on it this long.
    readonly property real tooltipDelay: 0.7

    // Springs (damping fraction 1): the ring light's changes, and the pointer's coming and going.
    readonly property real ringLightResponse: 0.3
    readonly property real hoverResponse: 0.25
    readonly property real dampingFraction: 1
}
