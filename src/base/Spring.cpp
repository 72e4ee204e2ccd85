/*
 * Solves the spring's motion in closed form, so one long step gives the same result as many short
 * ones, up to rounding. The offset from the target and the velocity fix two constants in one of
 * three formulas, chosen by damping.
 */
#include "base/Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nolta {

// Negative damping becomes 0, and a response of 0 or less gives ω = 0, which `advanced` treats as
// a jump.
Spring::Spring(double response, double dampingFraction)
    : response_(response),
      dampingFraction_(std::max(0.0, dampingFraction)),
      omega_(response > 0 ? 2 * std::numbers::pi / response : 0)
{
}

SpringState Spring::advanced(SpringState state, double target, double dt) const
{
    if (omega_ <= 0 || !std::isfinite(omega_)) {
        return {target, 0};  // a spring without response is a jump
    }
    if (dt <= 0) {
        return state;
    }
    const double x0 = state.value - target;
    const double v0 = state.velocity;
    const double w = omega_;
    const double z = dampingFraction_;
    double x = 0;
    double v = 0;

    // Near 1 both other formulas divide by almost zero (`wd`, or `r2 - r1`), hence a band and not
    // an exact comparison.
    if (std::abs(z - 1) < 1e-6) {
        // Critically damped: x(t) = (a + b t) e^(-ωt)
        const double a = x0;
        // Follows from v(0) = b - ω·a = v0.
        const double b = v0 + w * x0;
        const double decay = std::exp(-w * dt);
        x = (a + b * dt) * decay;
        v = (b - w * (a + b * dt)) * decay;
    } else if (z < 1) {
        // Underdamped: x(t) = e^(-ζωt) (a cos ωd t + b sin ωd t)
        const double wd = w * std::sqrt(1 - z * z);
        const double a = x0;
        const double b = (v0 + z * w * x0) / wd;
        const double decay = std::exp(-z * w * dt);
        const double c = std::cos(wd * dt);
        const double s = std::sin(wd * dt);
        x = decay * (a * c + b * s);
        v = decay * ((b * wd - z * w * a) * c - (a * wd + z * w * b) * s);
    } else {
        // Overdamped: x(t) = c1 e^(r1 t) + c2 e^(r2 t)
        const double root = std::sqrt(z * z - 1);
        const double r1 = -w * (z - root);
        const double r2 = -w * (z + root);
        // Solves c1 + c2 = x0 and c1·r1 + c2·r2 = v0.
        const double c2 = (v0 - r1 * x0) / (r2 - r1);
        const double c1 = x0 - c2;
        const double e1 = std::exp(r1 * dt);
        const double e2 = std::exp(r2 * dt);
        x = c1 * e1 + c2 * e2;
        v = c1 * r1 * e1 + c2 * r2 * e2;
    }
    return {target + x, v};
}

bool Spring::isSettled(SpringState state, double target, double tolerance) const
{
    // The speed limit scales with ω: response 0.5 gives ω ≈ 12.57, so tolerance 0.01 allows a
    // speed of about 0.126. The floor of 1 keeps slow springs from needing a far smaller speed.
    return std::abs(state.value - target) <= tolerance &&
           std::abs(state.velocity) <= tolerance * std::max(omega_, 1.0);
}

}  // namespace nolta
