#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QRegion>

namespace nolta {

// The notch's outline in `rect` (view coordinates, y down): flares of `topRadius` bending into the top
// edge, bottom corners of `bottomRadius` as cubic curves with their control points at 0.38 of the radius.
QPainterPath notchShapePath(const QRectF& rect, double topRadius, double bottomRadius);

// The pixels that outline covers, for a window's X SHAPE mask.
QRegion notchShapeRegion(const QRectF& rect, double topRadius, double bottomRadius);

}  // namespace nolta
