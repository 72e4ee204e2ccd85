#pragma once

#include "base/Geometry.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

// Qt's logical desktop coordinates (origin top left, y down) and Nolta's global coordinates (origin at the
// bottom left of the primary screen, y up).
namespace nolta::GlobalCoordinates {

Rect fromQt(const QRectF& rect);
QRectF toQt(const Rect& rect);
// The same, on whole logical pixels, as windows and surfaces are placed.
QRect toQtPixels(const Rect& rect);
Point fromQt(QPointF point);

// A position in root-window pixels as a Qt logical position. Qt keeps each screen's top left unscaled and
// divides only the offset inside the screen by its device pixel ratio.
QPointF fromNativePixels(QPoint pixel);

}  // namespace nolta::GlobalCoordinates
