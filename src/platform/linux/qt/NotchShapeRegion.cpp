#include "platform/linux/qt/NotchShapeRegion.h"

#include <QPolygon>

#include <algorithm>

namespace nolta {

QPainterPath notchShapePath(const QRectF& r, double topRadius, double bottomRadius)
{
    QPainterPath path;
    if (r.width() <= 0 || r.height() <= 0) {
        return path;
    }
    const double t = std::min(0.25 * r.width(), topRadius);
    const double b = std::min({(r.width() - 2 * t) * 0.5, bottomRadius, r.height() - t});
    const double k = 0.38 * b;
    path.moveTo(r.left(), r.top());
    path.quadTo(r.left() + t, r.top(), r.left() + t, r.top() + t);
    path.lineTo(r.left() + t, r.bottom() - b);
    path.cubicTo(r.left() + t, r.bottom() - k, r.left() + t + k, r.bottom(), r.left() + t + b, r.bottom());
    path.lineTo(r.right() - t - b, r.bottom());
    path.cubicTo(r.right() - t - k, r.bottom(), r.right() - t, r.bottom() - k, r.right() - t, r.bottom() - b);
    path.lineTo(r.right() - t, r.top() + t);
    path.quadTo(r.right() - t, r.top(), r.right(), r.top());
    path.closeSubpath();
    return path;
}

QRegion notchShapeRegion(const QRectF& rect, double topRadius, double bottomRadius)
{
    const QPainterPath path = notchShapePath(rect, topRadius, bottomRadius);
    if (path.isEmpty()) {
        return {};
    }
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

}  // namespace nolta
