#pragma once

#include "base/Color.h"
#include "base/Image.h"

namespace nolta {

// The ring light's glow: the screen's rectangle stroked on its inside in two widths, each blurred into
// transparency, the inner line over the outer one. Along an edge the glow is the same everywhere, so it is
// drawn once, small, as a nine-patch: exact corners in the corners, the edge profile in the middle row and
// column, which the view stretches to any screen size.
struct EdgeGlow {
    static constexpr double baseWidth = 46;
    static constexpr double outerLineWidth = baseWidth * 1.6;
    static constexpr double outerBlurRadius = 30;  // the Gaussian's standard deviation, in points
    static constexpr double innerLineWidth = baseWidth * 0.7;
    static constexpr double innerBlurRadius = 8;
    // Points from an edge beyond which the glow has faded out.
    static constexpr double reach = outerLineWidth + 3.5 * outerBlurRadius;

    // The nine-patch's border in pixels at `scale` pixels per point.
    static int borderPixels(double scale);
    // A square of 2 · borderPixels(scale) + 1 pixels, unpremultiplied RGBA8 in `color`.
    static Image render(Color color, double scale);
};

}  // namespace nolta
