#include "base/TimingCurve.h"

#include <algorithm>
#include <cmath>

namespace nolta {

namespace {

// One coordinate of the Bézier with end points 0 and 1 and inner control coordinates p1, p2.
double bezier(double p1, double p2, double s)
{
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

double bezierSlope(double p1, double p2, double s)
{
    const double u = 1 - s;
    return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
}

}  // namespace

double TimingCurve::parameterFor(double time) const
{
    // Newton's method converges in a few steps for these curves; bisection catches flat spots.
    double s = time;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(x1_, x2_, s) - time;
        if (std::abs(error) < 1e-9) {
            return s;
        }
        const double slope = bezierSlope(x1_, x2_, s);
        if (std::abs(slope) < 1e-6) {
            break;
        }
        s -= error / slope;
    }
    double low = 0;
    double high = 1;
    s = time;
    for (int i = 0; i < 60 && high - low > 1e-12; ++i) {
        if (bezier(x1_, x2_, s) < time) {
            low = s;
        } else {
            high = s;
        }
        s = (low + high) / 2;
    }
    return s;
}

double TimingCurve::progress(double time) const
{
    if (!(time > 0)) {
        return 0;
    }
    if (time >= 1) {
        return 1;
    }
    return bezier(y1_, y2_, parameterFor(time));
}

}  // namespace nolta
