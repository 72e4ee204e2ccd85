#pragma once

namespace nolta {

// Where an animated value is and how fast it moves (units per second).
struct SpringState {
    double value = 0;
    double velocity = 0;
};

// A damped harmonic oscillator of unit mass, described the way designers tune it: `response` is the period
// of the undamped oscillation in seconds (ω = 2π / response), `dampingFraction` the damping ratio ζ
// (below 1 it overshoots, 1 is critically damped, above 1 it creeps).
class Spring {
public:
    Spring(double response, double dampingFraction);

    double response() const { return response_; }
    double dampingFraction() const { return dampingFraction_; }
    double angularFrequency() const { return omega_; }
    double stiffness() const { return omega_ * omega_; }
    double damping() const { return 2 * dampingFraction_ * omega_; }

    // The exact state `dt` seconds later while pulled towards `target`. Retargeting is calling this with a
    // new target: value and velocity carry over, so the motion stays continuous.
    SpringState advanced(SpringState state, double target, double dt) const;

    // Close enough to rest at `target` that the rest of the motion would not be seen: within `tolerance`
    // of it and slower than an oscillation of that amplitude.
    bool isSettled(SpringState state, double target, double tolerance) const;

private:
    double response_;
    double dampingFraction_;
    double omega_;
};

}  // namespace nolta
