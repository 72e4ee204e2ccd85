#pragma once

#include "base/Geometry.h"

#include <vector>

namespace nolta {

// One piece of an outline: a straight line or a quadratic or cubic Bézier curve to `to`.
struct PathSegment {
    enum Kind { Line, Quad, Cubic };
    Kind kind = Line;
    Point control1;  // Quad and Cubic
    Point control2;  // Cubic
    Point to;
};

// A closed outline: from `start` along its segments, the last of which returns to `start`.
struct ClosedPath {
    Point start;
    std::vector<PathSegment> segments;

    static ClosedPath rectangle(const Rect& r)
    {
        using S = PathSegment;
        return {{r.minX(), r.minY()},
                {{S::Line, {}, {}, {r.maxX(), r.minY()}},
                 {S::Line, {}, {}, {r.maxX(), r.maxY()}},
                 {S::Line, {}, {}, {r.minX(), r.maxY()}},
                 {S::Line, {}, {}, {r.minX(), r.minY()}}}};
    }
};

}  // namespace nolta
