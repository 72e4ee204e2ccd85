#pragma once

namespace nolta {

// A timing curve as the platform defines its standard ones: a cubic Bézier from (0, 0) to (1, 1) with two
// control points, mapping the fraction of the duration that has passed to the fraction of the way done.
class TimingCurve {
public:
    constexpr TimingCurve(double x1, double y1, double x2, double y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

    static constexpr TimingCurve easeInOut() { return {0.42, 0, 0.58, 1}; }
    static constexpr TimingCurve easeOut() { return {0, 0, 0.58, 1}; }
    static constexpr TimingCurve linear() { return {0, 0, 1, 1}; }

    // `time` is clamped to 0…1.
    double progress(double time) const;

private:
    double parameterFor(double time) const;

    double x1_, y1_, x2_, y2_;
};

}  // namespace nolta
