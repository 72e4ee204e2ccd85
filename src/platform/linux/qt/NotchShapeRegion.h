#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QRegion>

namespace nolta {

// The notch's outline (as the views draw it) in `rect`, view coordinates with y growing downwards.
QPainterPath notchShapePath(const QRectF& rect, double topRadius, double bottomRadius);

// The pixels that outline covers, for a window's X SHAPE mask.
QRegion notchShapeRegion(const QRectF& rect, double topRadius, double bottomRadius);

}  // namespace nolta
