/*
 * Fits both radii to the rectangle, then lists eight segments that run down the left side, along
 * the bottom, up the right side and back along the top.
 */
#include "Notch/NotchOutline.h"

#include <algorithm>

namespace nolta {

NotchOutline NotchOutline::in(const Rect& r, double topRadius, double bottomRadius)
{
    // Each flare takes at most a quarter of the width, so at least half is left for the body:
    // width 40 and topRadius 15 give t = 10, a body 20 wide, and b at most 10.
    const double t = std::max(0.0, std::min(0.25 * r.width(), topRadius));
    // A rectangle shallower than the flare leaves no room for a corner, rather than a negative one.
    const double b = std::max(0.0, std::min({(r.width() - 2 * t) * 0.5, bottomRadius, r.height() - t}));
    const double minX = r.minX();
    const double minY = r.minY();
    const double maxX = r.maxX();
    const double maxY = r.maxY();

    NotchOutline o;
    o.topInset = t;
    o.cornerRadius = b;
    o.start = {minX, minY};
    using S = Segment;
    o.segments = {
        {S::Quad, {minX + t, minY}, {}, {minX + t, minY + t}},
        {S::Line, {}, {}, {minX + t, maxY - b}},
        {S::Cubic, {minX + t, maxY - 0.38 * b}, {minX + t + 0.38 * b, maxY}, {minX + t + b, maxY}},
        {S::Line, {}, {}, {maxX - t - b, maxY}},
        {S::Cubic, {maxX - t - 0.38 * b, maxY}, {maxX - t, maxY - 0.38 * b}, {maxX - t, maxY - b}},
        {S::Line, {}, {}, {maxX - t, minY + t}},
        {S::Quad, {maxX - t, minY}, {}, {maxX, minY}},
        {S::Line, {}, {}, {minX, minY}},
    };
    return o;
}

}  // namespace nolta
