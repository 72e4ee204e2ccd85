#pragma once

#include "base/Path.h"
#include "platform/Panel.h"

#include <QRegion>

#include <vector>

namespace nolta {

// The pixels a window's shape covers (outlines filled even-odd), for its X SHAPE mask.
QRegion panelShapeRegion(const std::vector<ClosedPath>& shape);

// The rectangles a panel of `frame`'s size covers, one per window or surface it is drawn in, at most
// `count` (what is left over goes into the last); the whole frame without a shape.
std::vector<QRect> panelShapeParts(const PanelShape& shape, QSize frame, std::size_t count);

// The part of a window's `frame` that holds what it draws (`drawn`, both in global coordinates): symmetric
// about the frame's middle and hanging from its top, in steps of `step` pixels, never beyond the frame.
QRect framePartHolding(const QRect& frame, const QRect& drawn, int step);

}  // namespace nolta
