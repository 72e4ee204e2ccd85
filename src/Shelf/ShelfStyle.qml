pragma Singleton
import QtQml
import Nolta

// Every size, opacity and motion of the shelf's views, in points and seconds: `ShelfStyle.tileWidth`. The
// picture's and the name's sizes are those C++ makes them with (`ShelfMetrics.pictureSize`).
QtObject {
    // The drop zone: the shelf's place in the opened notch, a rounded rectangle outlined inside its edge.
    readonly property real width: 214
    readonly property real cornerRadius: 18
    readonly property real fillOpacity: 0.04
    readonly property real targetedFillOpacity: 0.10
    readonly property real borderWidth: 1.5
    readonly property real dashLength: 5  // on, and as much off
    readonly property real targetedBorderOpacity: 0.55
    readonly property real emptyBorderOpacity: 0.18
    readonly property real filledBorderOpacity: 0.06
    // The whole zone grows a little while a drag hovers.
    readonly property real targetedScale: 1.015

    // The empty zone's prompt: a symbol above a line of text.
    readonly property real promptSpacing: 8
    readonly property real promptSymbolSize: 24
    readonly property real promptTextSize: 12
    readonly property real promptOpacity: 0.45
    readonly property real targetedPromptOpacity: 0.9

    // The row of tiles: 2 apart, 6 from either end.
    readonly property real tileSpacing: 2
    readonly property real rowMargin: 6
    readonly property real tileEnterScale: 0.6

    // Changes of the entries spring; the drag's arrival and leaving ease out.
    readonly property real itemsResponse: 0.38
    readonly property real itemsDampingFraction: 0.78
    readonly property real targetedDuration: 0.18

    // One tile: the picture above the name, 6 apart, with 8 above and below and 4 left and right.
    readonly property real columnSpacing: 6
    readonly property real nameHeight: 28  // two lines of the name
    readonly property real nameOpacity: 0.85
    readonly property real tileVerticalPadding: 8
    readonly property real tileHorizontalPadding: 4
    readonly property real tileWidth: ShelfMetrics.nameWidth + 2 * tileHorizontalPadding  // 72
    readonly property real tileHeight: tileVerticalPadding + ShelfMetrics.pictureSize + columnSpacing + nameHeight
                                       + tileVerticalPadding  // 94
    readonly property real tileStride: tileWidth + tileSpacing
    readonly property real tileCornerRadius: 12
    readonly property real hoverOpacity: 0.09
    readonly property real hoverResponse: 0.25
    readonly property real hoverDampingFraction: 1

    // The remove button over the tile's top-right corner, 2 beyond it to the right and above.
    readonly property real removeSymbolSize: 15
    readonly property real removeOffset: 2
    readonly property real removePressedScale: 0.88
    readonly property real removeEnterScale: 0.5
    readonly property real removeDiscOpacity: 0.85

    // Tiles are made for the row positions in view and this many views' widths either side of it.
    readonly property real nearViews: 1

    // The left end of the tile in row position `slot`, in the row's content.
    function tileX(slot) { return rowMargin + slot * tileStride }
    // The row position whose tile (or the gap after it) is at `x` in the row's content; negative before the
    // first.
    function slotAt(x) { return Math.floor((x - rowMargin) / tileStride) }
    // The row's content width for `count` tiles.
    function rowWidth(count) { return count > 0 ? tileX(count) - tileSpacing + rowMargin : 0 }
}
