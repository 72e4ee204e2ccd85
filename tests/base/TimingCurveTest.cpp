/*
 * Checks easing curves that map a time fraction to a progress fraction. The ease curves are
 * compared with a brute-force evaluation of their cubic Bézier, and further tests check the end
 * points, clamping, monotonic growth and the shape of each curve.
 */
#include "base/TimingCurve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nolta;

namespace {

// The curve's value at `time`, found by sampling the Bézier densely: an independent reference.
double sampledProgress(double x1, double y1, double x2, double y2, double time)
{
    double best = 0;
    // Larger than any distance within the unit range, so the first sample is always taken.
    double bestDistance = 2;
    for (int i = 0; i <= 200000; ++i) {
        const double s = i / 200000.0;
        const double u = 1 - s;
        // The end points are fixed at (0,0) and (1,1): the first adds nothing and the second
        // leaves the bare s³.
        const double x = 3 * u * u * s * x1 + 3 * u * s * s * x2 + s * s * s;
        if (std::abs(x - time) < bestDistance) {
            bestDistance = std::abs(x - time);
            best = 3 * u * u * s * y1 + 3 * u * s * s * y2 + s * s * s;
        }
    }
    // Samples are 5e-6 apart in s and y grows at most 1.5 times as fast for these curves, so the
    // nearest one is well inside the 2e-5 tolerance.
    return best;
}

TEST(TimingCurveTest, MatchesTheBezierOfThePlatformCurves)
{
    struct Case {
        TimingCurve curve;
        double x1, y1, x2, y2;
    };
    const Case cases[] = {{TimingCurve::easeInOut(), 0.42, 0, 0.58, 1}, {TimingCurve::easeOut(), 0, 0, 0.58, 1}};
    for (const auto& c : cases) {
        for (double t : {0.05, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 0.97}) {
            EXPECT_NEAR(c.curve.progress(t), sampledProgress(c.x1, c.y1, c.x2, c.y2, t), 2e-5) << t;
        }
    }
}

TEST(TimingCurveTest, RunsFromZeroToOneAndClampsOutside)
{
    for (const auto& curve : {TimingCurve::easeInOut(), TimingCurve::easeOut(), TimingCurve::linear()}) {
        EXPECT_EQ(curve.progress(0), 0);
        EXPECT_EQ(curve.progress(1), 1);
        EXPECT_EQ(curve.progress(-0.5), 0);
        EXPECT_EQ(curve.progress(7), 1);
        // NaN fails every comparison, so clamping by comparisons alone could let it through.
        EXPECT_EQ(curve.progress(std::nan("")), 0);
        double previous = 0;
        for (int i = 1; i <= 1000; ++i) {
            const double p = curve.progress(i / 1000.0);
            EXPECT_GE(p, previous);
            previous = p;
        }
    }
}

TEST(TimingCurveTest, EaseInOutIsSymmetricAndEaseOutLeadsLinear)
{
    const auto inOut = TimingCurve::easeInOut();
    const auto out = TimingCurve::easeOut();
    EXPECT_NEAR(inOut.progress(0.5), 0.5, 1e-9);
    for (double t = 0.01; t < 1; t += 0.01) {
        // The control points (0.42, 0) and (0.58, 1) mirror each other about the middle, so
        // progress at t and at 1 - t must add up to 1.
        EXPECT_NEAR(inOut.progress(t) + inOut.progress(1 - t), 1, 1e-9);
        EXPECT_GT(out.progress(t), t);
        if (t < 0.5) {
            EXPECT_LT(inOut.progress(t), t);
        }
    }
}

}  // namespace
