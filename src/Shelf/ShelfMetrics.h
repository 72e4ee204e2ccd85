#pragma once

#include "Notch/NotchMetrics.h"

// Every size, opacity and motion of the shelf's views, in points and seconds.
namespace nolta::ShelfMetrics {

// The drop zone: the shelf's place in the opened notch, a rounded rectangle outlined inside its edge.
inline constexpr double width = NotchMetrics::shelfWidth;
inline constexpr double height = NotchMetrics::rowHeight;
inline constexpr double cornerRadius = 18;
inline constexpr double fillOpacity = 0.04;
inline constexpr double targetedFillOpacity = 0.10;
inline constexpr double borderWidth = 1.5;
inline constexpr double dashLength = 5;  // on, and as much off
inline constexpr double targetedBorderOpacity = 0.55;
inline constexpr double emptyBorderOpacity = 0.18;
inline constexpr double filledBorderOpacity = 0.06;
// The whole zone grows a little while a drag hovers.
inline constexpr double targetedScale = 1.015;

// The empty zone's prompt: a symbol above a line of text.
inline constexpr double promptSpacing = 8;
inline constexpr double promptSymbolSize = 24;
inline constexpr double promptTextSize = 12;
inline constexpr double promptOpacity = 0.45;
inline constexpr double targetedPromptOpacity = 0.9;

// The row of tiles: 2 apart, 6 from either end.
inline constexpr double tileSpacing = 2;
inline constexpr double rowMargin = 6;
inline constexpr double tileEnterScale = 0.6;

// Changes of the entries spring; the drag's arrival and departure ease out.
inline constexpr double itemsResponse = 0.38;
inline constexpr double itemsDampingFraction = 0.78;
inline constexpr double targetedDuration = 0.18;

// One tile: the picture above the name, 6 apart, with 8 above and below and 4 left and right.
inline constexpr double pictureSize = 44;
inline constexpr double columnSpacing = 6;
inline constexpr double nameWidth = 64;
inline constexpr double nameHeight = 28;  // two lines of the name
inline constexpr double nameSize = 11;
inline constexpr double nameOpacity = 0.85;
inline constexpr int nameLines = 2;
inline constexpr double tileVerticalPadding = 8;
inline constexpr double tileHorizontalPadding = 4;
inline constexpr double tileWidth = nameWidth + 2 * tileHorizontalPadding;  // 72
inline constexpr double tileHeight = tileVerticalPadding + pictureSize + columnSpacing + nameHeight + tileVerticalPadding;  // 94
inline constexpr double tileStride = tileWidth + tileSpacing;
inline constexpr double tileCornerRadius = 12;
inline constexpr double hoverOpacity = 0.09;
inline constexpr double hoverResponse = 0.25;
inline constexpr double hoverDampingFraction = 1;

// The picture's stand-in until one arrives, and the picture's shadow: black 0.35, blur radius 4 (a
// Gaussian of σ 2), 2 down. The shadow is drawn into the picture, which is grown by `pictureMargin` on
// every side to hold it: 3 σ of blur plus the offset.
inline constexpr double placeholderRadius = 8;
inline constexpr double placeholderOpacity = 0.06;
inline constexpr double shadowOpacity = 0.35;
inline constexpr double shadowSigma = 4 / 2.0;
inline constexpr double shadowOffset = 2;
inline constexpr double pictureMargin = 3 * shadowSigma + shadowOffset;  // 8

// The remove button over the tile's top-right corner, 2 beyond it to the right and above.
inline constexpr double removeSymbolSize = 15;
inline constexpr double removeOffset = 2;
inline constexpr double removePressedScale = 0.88;
inline constexpr double removeEnterScale = 0.5;
inline constexpr double removeDiscOpacity = 0.85;

// The left end of the tile in row position `slot`, in the row's content.
inline constexpr double tileX(int slot) { return rowMargin + slot * tileStride; }
// The row's content width for `count` tiles.
inline constexpr double rowWidth(int count) { return count > 0 ? tileX(count) - tileSpacing + rowMargin : 0; }

static_assert(tileWidth == 72 && tileHeight == 94);
static_assert(rowWidth(2) == 6 + 72 + 2 + 72 + 6);

}  // namespace nolta::ShelfMetrics
