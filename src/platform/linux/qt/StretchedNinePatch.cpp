/*
 * Draws the visible part of a picture whose corners keep their size while its edges and middle are
 * stretched to a frame, faded and scaled about the frame's centre. The image, its border, the
 * frame size and the look are set first; paint() then reads them without changing them. paint()
 * splits the wanted part into strips that are uniform in one direction and into leftover corners.
 * One column or row of a strip goes through draw() into a small image and is copied along the
 * strip, while the corners go through draw() at full cost.
 */
#include "platform/linux/qt/StretchedNinePatch.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace nolta {

// The conversion fixes the pixel format once, so that drawing needs none later. `cornerSize` is
// taken as it is; paint() checks it against the image.
void StretchedNinePatch::setImage(const QImage& ninePatch, int cornerSize)
{
    image = ninePatch.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    border = cornerSize;
}

// Compares the numbers exactly, so even the smallest step of an animation counts as a change.
// WaylandBandPanel repaints on true.
bool StretchedNinePatch::setLook(double newOpacity, double newScale)
{
    if (newOpacity == opacity && newScale == scale) {
        return false;
    }
    opacity = newOpacity;
    scale = newScale;
    return true;
}

void StretchedNinePatch::paint(QPainter& painter, const QRect& part) const
{
    const int b = border;
    // Each middle piece needs at least one pixel of the picture: with a border of 20, an image 40
    // wide is refused and one 41 wide is drawn.
    if (opacity <= 0 || image.isNull() || image.width() <= 2 * b || image.height() <= 2 * b) {
        return;
    }
    // The stretched pieces are one colour along their length: beyond a few pixels from where the border
    // lands, a column of the top and bottom pieces, or a row of the side pieces, is the same all along. Only
    // the corners are drawn scaled pixel by pixel; the rest is one column or row drawn so and copied along.
    const auto landed = [this](double at, int length) { return length / 2.0 + (at - length / 2.0) * scale; };
    // `landed` gives the place of a frame coordinate after scaling about the centre. With a width
    // of 400, a border of 20 and a scale of 0.5, the left border lands at 200 - 180 * 0.5 = 110
    // and the right one at 290. The margin of two pixels then makes the uniform columns run from
    // 112 up to, but not including, 288.
    const int w = frame.width();
    const int h = frame.height();
    const int columnsFrom = std::max(part.left(), int(std::ceil(landed(b, w))) + 2);
    const int columnsTo = std::min(part.right() + 1, int(std::floor(landed(w - b, w))) - 2);
    const int rowsFrom = std::max(part.top(), int(std::ceil(landed(b, h))) + 2);
    const int rowsTo = std::min(part.bottom() + 1, int(std::floor(landed(h - b, h))) - 2);
    const QRect alongX(columnsFrom, part.top(), columnsTo - columnsFrom, part.height());  // one colour a row
    const QRect alongY(part.left(), rowsFrom, part.width(), rowsTo - rowsFrom);  // one colour a column

    // Copied straight into the window's buffer where it is a plain image; painted stretched elsewhere.
    auto* buffer = painter.device()->devType() == QInternal::Image ? static_cast<QImage*>(painter.device()) : nullptr;
    // The raw writes below use the part's coordinates as pixel indices and store 32-bit
    // premultiplied values. That holds just for a buffer of this format, with no pixel ratio and
    // exactly as large as the part.
    if (buffer && (buffer->format() != QImage::Format_ARGB32_Premultiplied || buffer->devicePixelRatio() != 1
                   || buffer->size() != part.size())) {
        buffer = nullptr;
    }
    // Source replaces pixels instead of blending them, so the painted copies give the same result
    // as the raw writes to the buffer.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!alongX.isEmpty()) {
        QImage column(1, alongX.height(), QImage::Format_ARGB32_Premultiplied);
        column.fill(Qt::transparent);
        QPainter columnPainter(&column);
        // draw() applies opacity and scale here, so the column holds finished pixels that need
        // nothing but copying.
        draw(columnPainter, alongX.topLeft(), QRect(alongX.topLeft(), QSize(1, alongX.height())));
        columnPainter.end();
        const QRect target = alongX.translated(-part.topLeft());
        if (buffer) {
            for (int y = 0; y < target.height(); ++y) {
                const QRgb colour = *reinterpret_cast<const QRgb*>(column.constScanLine(y));
                auto* line = reinterpret_cast<QRgb*>(buffer->scanLine(target.top() + y)) + target.left();
                std::fill(line, line + target.width(), colour);
            }
        } else {
            painter.drawImage(target, column);
        }
    }
    std::vector<QRect> corners;
    // The strips left and right of the uniform columns. If there are no uniform columns because
    // columnsTo lies before columnsFrom, the right strip starts at columnsFrom, so that it doesn't
    // reach back into the left one.
    const QRect sides[] = {QRect(part.topLeft(), QPoint(columnsFrom - 1, part.bottom())) & part,
                           QRect(QPoint(std::max(columnsTo, columnsFrom), part.top()), part.bottomRight()) & part};
    // Drawn when a side first needs it, then shared by both: it spans the whole width of the part,
    // so each side picks its own columns from it.
    QImage row;
    for (const QRect& side : sides) {
        const QRect middle = side & alongY;
        if (!middle.isEmpty()) {
            if (row.isNull()) {
                row = QImage(part.width(), 1, QImage::Format_ARGB32_Premultiplied);
                row.fill(Qt::transparent);
                QPainter rowPainter(&row);
                draw(rowPainter, alongY.topLeft(), QRect(alongY.topLeft(), QSize(part.width(), 1)));
            }
            const QRect target = middle.translated(-part.topLeft());
            // The row begins at the part's left edge, so the source columns are counted from
            // there.
            const QRect source(middle.left() - part.left(), 0, middle.width(), 1);
            if (buffer) {
                const auto* from = reinterpret_cast<const QRgb*>(row.constScanLine(0)) + source.left();
                for (int y = target.top(); y <= target.bottom(); ++y) {
                    auto* line = reinterpret_cast<QRgb*>(buffer->scanLine(y)) + target.left();
                    std::copy(from, from + source.width(), line);
                }
            } else {
                painter.drawImage(target, row, source);
            }
        }
        // What the uniform rows leave of this strip, above and below. With rowsFrom 30 and rowsTo
        // 20 the upper piece ends at 29 and the lower one starts at 30.
        for (const QRect& corner : {QRect(QPoint(side.left(), side.top()), QPoint(side.right(), rowsFrom - 1)),
                                    QRect(QPoint(side.left(), std::max(rowsTo, rowsFrom)), side.bottomRight())}) {
            if (!(corner & side).isEmpty()) {
                corners.push_back(corner & side);
            }
        }
    }
    // The corners come after the copied strips because draw() is meant to blend its pieces as
    // usual, whereas the strips needed Source.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const QRect& corner : corners) {
        draw(painter, part.topLeft(), corner);
    }
}

void StretchedNinePatch::draw(QPainter& painter, const QPoint& origin, const QRect& clip) const
{
    painter.save();
    painter.translate(-origin);
    // Set before the scaling, so the clip is in unscaled frame coordinates; set after it, the clip
    // would shrink or grow with the picture.
    painter.setClipRect(clip);
    const QPointF centre(frame.width() / 2.0, frame.height() / 2.0);
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The nine pieces: columns and rows of the picture (corner, middle, corner) onto those of the frame.
    const int b = border;
    const int fromX[] = {0, b, image.width() - b, image.width()};
    const int fromY[] = {0, b, image.height() - b, image.height()};
    const int toX[] = {0, b, frame.width() - b, frame.width()};
    const int toY[] = {0, b, frame.height() - b, frame.height()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF to(QPointF(toX[column], toY[row]), QPointF(toX[column + 1], toY[row + 1]));
            const QRectF from(QPointF(fromX[column], fromY[row]), QPointF(fromX[column + 1], fromY[row + 1]));
            // A frame exactly two borders wide has an empty middle column, and a narrower one a
            // negative width; both count as empty and are skipped.
            if (!to.isEmpty()) {
                painter.drawImage(to, image, from);
            }
        }
    }
    painter.restore();
}

}  // namespace nolta
