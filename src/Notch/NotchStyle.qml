pragma Singleton
import QtQml

// The opened notch's own look, in points: `NotchStyle.rowSpacing`. The shape's radii, the sheet's size and
// its shadow's blur are the controller's and the shape's (`NotchMetrics.openTopRadius`).
QtObject {
    // The shadow of the opened sheet is black at this opacity; its hairline is the menus' too (SheetLook.hairlineWidth).
    readonly property real shadowOpacity: 0.55

    // The header row is as high as the notch; its buttons are padded 18 from the right end, 6 apart.
    readonly property real headerInset: 18
    readonly property real headerSpacing: 6

    // Below the header a row of the mirror, the music panel and the shelf, 20 apart, padded 22 left and
    // right, 4 at the top and 20 at the bottom: 126 = 150 − 4 − 20 high. The mirror and the shelf have
    // sizes of their own (MirrorStyle.diameter, ShelfStyle.width); the music panel takes the rest.
    readonly property real contentSideInset: 22
    readonly property real rowTopInset: 4
    readonly property real rowBottomInset: 20
    readonly property real rowSpacing: 20
}
