#pragma once

#include "base/Path.h"

#include <vector>

namespace nolta {

// The notch's outline in a rectangle of view coordinates (y grows downwards): flares bending out into the
// top edge, a body inset by the top radius, and bottom corners whose control points sit on the corner's
// edges at 0.38 of the radius from the corner. The views draw it; the window cuts itself to it.
struct NotchOutline {
    using Segment = PathSegment;

    double topInset = 0;      // the top radius as it fits the width
    double cornerRadius = 0;  // the bottom radius as it fits the width and height
    Point start;
    std::vector<Segment> segments;  // closed back to `start` by the last one

    ClosedPath path() const { return {start, segments}; }

    static NotchOutline in(const Rect& rect, double topRadius, double bottomRadius);
};

}  // namespace nolta
