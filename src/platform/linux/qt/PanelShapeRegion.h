#pragma once

#include "base/Path.h"

#include <QRegion>

#include <vector>

namespace nolta {

// The pixels a window's shape covers (outlines filled even-odd), for its X SHAPE mask.
QRegion panelShapeRegion(const std::vector<ClosedPath>& shape);

}  // namespace nolta
