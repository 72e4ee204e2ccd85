/*
 * Rebuilds the outline that NotchOutline computes for a rectangle as a Qt path, then flattens the
 * path's curves into a polygon to get a pixel region.
 */
#include "platform/linux/qt/NotchShapeRegion.h"

#include "Notch/NotchOutline.h"

#include <QPolygon>

namespace nolta {

QPainterPath notchShapePath(const QRectF& rect, double topRadius, double bottomRadius)
{
    QPainterPath path;
    // Without width or height the path stays empty, and notchShapeRegion turns that into an empty
    // region.
    if (rect.width() <= 0 || rect.height() <= 0) {
        return path;
    }
    const Rect frame{rect.x(), rect.y(), rect.width(), rect.height()};
    const NotchOutline outline = NotchOutline::in(frame, topRadius, bottomRadius);
    auto q = [](Point p) { return QPointF(p.x, p.y); };
    path.moveTo(q(outline.start));
    for (const auto& segment : outline.segments) {
        switch (segment.kind) {
        case NotchOutline::Segment::Line:
            path.lineTo(q(segment.to));
            break;
        case NotchOutline::Segment::Quad:
            path.quadTo(q(segment.control1), q(segment.to));
            break;
        case NotchOutline::Segment::Cubic:
            path.cubicTo(q(segment.control1), q(segment.control2), q(segment.to));
            break;
        }
    }
    path.closeSubpath();
    return path;
}

QRegion notchShapeRegion(const QRectF& rect, double topRadius, double bottomRadius)
{
    const QPainterPath path = notchShapePath(rect, topRadius, bottomRadius);
    if (path.isEmpty()) {
        return {};
    }
    // Converting to whole-number points rounds each corner to the nearest pixel, so 10.4 becomes
    // 10 and 10.6 becomes 11. The mask can therefore differ from the drawn curve by a fraction of
    // a pixel.
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

}  // namespace nolta
