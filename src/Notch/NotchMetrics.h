#pragma once

#include "base/Geometry.h"

// The sizes of the notch and its windows that the controller, the geometry and the notch's items read, in
// points; each derived size shows how it follows from the others. `nh` is the notch's height (the geometry's
// notch size). The opened content's layout is the views' own (NotchStyle.qml).
namespace nolta::NotchMetrics {

// The shape's radii. The top radius is also each top flare's width, so the shape is its body plus twice that.
inline constexpr double closedTopRadius = 6;
inline constexpr double closedBottomRadius = 10;
inline constexpr double openTopRadius = 12;
inline constexpr double openBottomRadius = 32;

// The closed notch widens by its height plus this gap on each side while the live activity shows.
inline constexpr double liveActivityGap = 4;

// The opened sheet: a body 780 wide and nh + 150 high, 804 wide with its flares.
inline constexpr double openBodyWidth = 780;
inline constexpr double openDepth = 150;  // below the notch
inline constexpr double openWidth = openBodyWidth + 2 * openTopRadius;
inline constexpr double openBodyHeight(double nh) { return nh + openDepth; }

// The shadow of the opened sheet: blur radius 24 (a Gaussian of σ 12), 12 down; it falls into a band of 40
// left, right and below the sheet.
inline constexpr double shadowSigma = 24 / 2.0;
inline constexpr double shadowOffset = 12;
inline constexpr double shadowBand = 40;

// The notch window: the opened sheet with the shadow's band on the left, the right and below:
// 884 = 780 + 2 × 12 + 2 × 40 wide, nh + 150 + 40 high, centred on the screen's top edge.
inline constexpr double panelWidth = openWidth + 2 * shadowBand;
inline constexpr double panelHeight(double nh) { return openBodyHeight(nh) + shadowBand; }

// The drag sensor covers the closed shape with its flares: the closed size plus 2 × 6 wide.
inline constexpr double sensorWidth(double closedWidth) { return closedWidth + 2 * closedTopRadius; }

// Where the pointer counts as over the notch. Both zones reach 20 above the screen's top edge, so a
// pointer pushed against it still counts as inside.
inline constexpr double aboveTopEdge = 20;
// Closed: 4 wider on each side than the closed shape with its flares (closed width + 12 + 8), 2 deeper.
inline constexpr double hoverSideMargin = 4;
inline constexpr double hoverDepth = 2;
inline constexpr double hoverWidth(double closedWidth) { return sensorWidth(closedWidth) + 2 * hoverSideMargin; }
// Open: 6 wider on each side than the opened sheet (816 = 804 + 2 × 6) and 10 deeper (nh + 160).
inline constexpr double openHitSideMargin = 6;
inline constexpr double openHitDepth = 10;
inline constexpr double openHitWidth = openWidth + 2 * openHitSideMargin;
inline constexpr double openHitHeight(double nh) { return openBodyHeight(nh) + openHitDepth; }

static_assert(openWidth == 804 && panelWidth == 884 && openHitWidth == 816);

}  // namespace nolta::NotchMetrics
