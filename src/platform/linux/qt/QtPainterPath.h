#pragma once

#include "base/Path.h"

#include <QPainterPath>

namespace nolta {

// The core's outline as Qt draws it. Header only, so that the views use it without linking the adapters.
inline QPainterPath painterPath(const ClosedPath& outline)
{
    auto q = [](Point p) { return QPointF(p.x, p.y); };
    QPainterPath path(q(outline.start));
    for (const auto& segment : outline.segments) {
        switch (segment.kind) {
        case PathSegment::Line:
            path.lineTo(q(segment.to));
            break;
        case PathSegment::Quad:
            path.quadTo(q(segment.control1), q(segment.to));
            break;
        case PathSegment::Cubic:
            path.cubicTo(q(segment.control1), q(segment.control2), q(segment.to));
            break;
        }
    }
    path.closeSubpath();
    return path;
}

}  // namespace nolta
