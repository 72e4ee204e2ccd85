/*
 * Converts between Qt's coordinates, where y grows downwards, and global ones, where y grows
 * upwards from the primary screen's bottom left corner.
 */
#include "platform/linux/qt/GlobalCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

namespace nolta::GlobalCoordinates {

namespace {

// The primary screen's left and bottom edges in Qt coordinates: the global origin.
QPointF origin()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) {
        return {0, 0};
    }
    const QRect g = primary->geometry();
    // y plus height, because QRect::bottom() is one less.
    return {double(g.x()), double(g.y()) + g.height()};
}

}  // namespace

// The lower edge becomes the global y: on a 1080 high primary screen at 0, a rect with y 0 and
// height 30 gets 1080 - 30 = 1050.
Rect fromQt(const QRectF& rect)
{
    const QPointF o = origin();
    return {rect.x() - o.x(), o.y() - (rect.y() + rect.height()), rect.width(), rect.height()};
}

QRectF toQt(const Rect& rect)
{
    const QPointF o = origin();
    return {rect.minX() + o.x(), o.y() - rect.maxY(), rect.width(), rect.height()};
}

QRect toQtPixels(const Rect& rect)
{
    const QRectF qt = toQt(rect);
    return QRect(qRound(qt.x()), qRound(qt.y()), qRound(qt.width()), qRound(qt.height()));
}

Point fromQt(QPointF point)
{
    const QPointF o = origin();
    return {point.x() - o.x(), o.y() - point.y()};
}

// Only the size is scaled, not the screen's corner: at ratio 2 and left edge 1920, pixel 2120
// gives 1920 + 200 / 2 = 2020. A pixel on no screen comes back unchanged.
QPointF fromNativePixels(QPoint pixel)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        const QRectF native(logical.topLeft(), QSizeF(logical.size()) * ratio);
        if (native.contains(pixel)) {
            return QPointF(logical.topLeft()) + (QPointF(pixel) - QPointF(logical.topLeft())) / ratio;
        }
    }
    return QPointF(pixel);
}

}  // namespace nolta::GlobalCoordinates
