#include "platform/linux/qt/PanelShapeRegion.h"

#include "platform/linux/qt/QtPainterPath.h"

#include <QPolygon>

#include <algorithm>

namespace nolta {

QRegion panelShapeRegion(const std::vector<ClosedPath>& shape)
{
    QRegion region;
    for (const ClosedPath& outline : shape) {
        const QPainterPath path = painterPath(outline);
        if (path.boundingRect().isEmpty()) {
            continue;  // no area: a polygon of it would still cover a row of pixels
        }
        // Each outline toggles what it covers: a ring is its outer outline and its inner one.
        region ^= QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
    }
    return region;
}

std::vector<QRect> panelShapeParts(const PanelShape& shape, QSize frame, std::size_t count)
{
    std::vector<QRect> parts;
    if (count == 0) {
        return parts;
    }
    // An empty frame without a shape yields no rectangle at all, rather than an empty one.
    if (!shape) {
        if (!frame.isEmpty()) {
            parts.push_back(QRect(QPoint(), frame));
        }
        return parts;
    }
    // A region iterates as rectangles that do not overlap, so a rectangular ring comes out as
    // four: top, left, right and bottom.
    for (const QRect& rect : panelShapeRegion(shape({double(frame.width()), double(frame.height())}))) {
        if (parts.size() < count) {
            parts.push_back(rect);
        } else {
            // With a count of 3, that ring's right and bottom rectangles are united, so the last
            // part also covers pixels outside the shape.
            parts.back() = parts.back().united(rect);
        }
    }
    return parts;
}

QRect framePartHolding(const QRect& frame, const QRect& drawn, int step)
{
    const auto steps = [step](int length) { return (length + step - 1) / step * step; };
    // Half the width about the frame's middle (between two pixels for an even width), and the frame's odd
    // pixel, so that both sides lose the same.
    const int middle = frame.left() + frame.width() / 2;
    const int half = steps(std::max(middle - drawn.left(), drawn.right() + 1 - middle));
    const int width = std::min(frame.width(), 2 * half + frame.width() % 2);
    const int height = std::min(frame.height(), steps(drawn.bottom() + 1 - frame.top()));
    return {frame.left() + (frame.width() - width) / 2, frame.top(), width, height};
}

}  // namespace nolta
