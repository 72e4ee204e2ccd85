/*
 * Checks the spring that moves a value and its velocity toward a target. Each call takes a state,
 * a target and a time step and returns the next state, so the tests drive the motion by feeding
 * results back in. They compare it with the theory of the damped oscillator: time to rest,
 * overshoot, the differential equation itself and independence from the step size. The last two
 * cover a change of target in mid-motion and a response of zero.
 */
#include "base/Spring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace nolta;

namespace {

constexpr double frame = 1.0 / 60;

// The response is the period in seconds that the spring would have without damping. A damping
// fraction of 1 is critical: below it the spring swings past the target, above it the spring
// creeps.
struct SpringCase {
    double response;
    double dampingFraction;
};

// The springs the views use, plus a bouncy and a creeping one.
const SpringCase springCases[] = {{0.38, 0.9}, {0.42, 1.0}, {0.22, 1.0}, {0.55, 1.0}, {0.3, 1.0},
                                  {0.4, 0.5},  {0.5, 1.6}};

TEST(SpringTest, SettlesAtTheTargetAndStaysThere)
{
    for (const auto& c : springCases) {
        SCOPED_TRACE(::testing::Message() << "response " << c.response << " damping " << c.dampingFraction);
        const Spring spring(c.response, c.dampingFraction);
        SpringState state{0, 0};
        double settledAt = -1;
        for (double t = 0; t < 5; t += frame) {
            state = spring.advanced(state, 804, frame);
            const bool settled = spring.isSettled(state, 804, 0.001);
            if (settled && settledAt < 0) {
                settledAt = t;
            }
            // A bouncy spring crosses the target at speed before it rests. If such a crossing were
            // taken for rest, the following frames would fail here.
            if (settledAt >= 0) {
                EXPECT_TRUE(settled) << "left rest at " << t;
            }
        }
        ASSERT_GE(settledAt, 0);
        // The slowest mode decays at ζω (below critical damping) or ω(ζ − √(ζ² − 1)) (above).
        const double w = 2 * std::numbers::pi / c.response;
        const double z = c.dampingFraction;
        const double decay = z <= 1 ? z * w : w * (z - std::sqrt(z * z - 1));
        // The distance shrinks like exp(-decay * t), so going from 804 to 0.001 takes ln(804000) =
        // 13.6 divided by the decay; the 4 leaves room for velocity and the slower start of
        // critical damping. For response 0.38 and damping 0.9 the decay is 14.9 and the bound 1.18
        // s. The creeping spring gets 3.99 s, still within the five seconds simulated.
        EXPECT_LT(settledAt, (std::log(804 / 0.001) + 4) / decay);
        EXPECT_NEAR(state.value, 804, 0.001);
    }
}

TEST(SpringTest, StepsAreExactWhateverTheirSize)
{
    // One long step lands where sixty frames land: a stutter of the frame clock cannot change the motion.
    for (const auto& c : springCases) {
        const Spring spring(c.response, c.dampingFraction);
        SpringState framed{10, -300};
        for (int i = 0; i < 60; ++i) {
            framed = spring.advanced(framed, 200, frame);
        }
        // Sixty frames of 1/60 s make this one second. An integrator that approximates each step
        // would end in two different places, so this holds only for a solution evaluated exactly.
        const SpringState once = spring.advanced({10, -300}, 200, 1.0);
        EXPECT_NEAR(framed.value, once.value, 1e-9);
        EXPECT_NEAR(framed.velocity, once.velocity, 1e-7);
    }
}

TEST(SpringTest, FollowsTheOscillatorOfItsResponseAndDamping)
{
    // Undamped, one response is one full period.
    const Spring undamped(0.5, 0);
    const SpringState period = undamped.advanced({1, 0}, 0, 0.5);
    EXPECT_NEAR(period.value, 1, 1e-9);
    EXPECT_NEAR(period.velocity, 0, 1e-9);
    // Half a period takes the undamped spring to the opposite extreme.
    EXPECT_NEAR(undamped.advanced({1, 0}, 0, 0.25).value, -1, 1e-9);

    // Any spring obeys x'' = -k x - c x' with k = ω², c = 2ζω (unit mass).
    for (const auto& c : springCases) {
        const Spring spring(c.response, c.dampingFraction);
        const double w = 2 * std::numbers::pi / c.response;
        EXPECT_DOUBLE_EQ(spring.stiffness(), w * w);
        EXPECT_DOUBLE_EQ(spring.damping(), 2 * c.dampingFraction * w);
        const double h = 1e-5;
        const SpringState before = spring.advanced({0, 40}, 100, 0.05 - h);
        const SpringState at = spring.advanced({0, 40}, 100, 0.05);
        const SpringState after = spring.advanced({0, 40}, 100, 0.05 + h);
        // Acceleration is not part of the state, so it is estimated from the velocities just
        // before and after the instant.
        const double acceleration = (after.velocity - before.velocity) / (2 * h);
        const double expected = -spring.stiffness() * (at.value - 100) - spring.damping() * at.velocity;
        // The second part of the tolerance keeps the check meaningful where the expected value is
        // close to zero and a relative margin would vanish.
        EXPECT_NEAR(acceleration, expected, 1e-3 * std::abs(expected) + 1e-3);
        EXPECT_NEAR(at.velocity, (after.value - before.value) / (2 * h), 1e-4 * std::abs(at.velocity) + 1e-4);
    }
}

TEST(SpringTest, OvershootsOnlyBelowCriticalDamping)
{
    struct Case {
        double dampingFraction;
        double overshoot;  // fraction of the distance, from rest
    };
    const Case cases[] = {
        {0.9, std::exp(-std::numbers::pi * 0.9 / std::sqrt(1 - 0.81))},
        {0.5, std::exp(-std::numbers::pi * 0.5 / std::sqrt(1 - 0.25))},
        {1.0, 0},
        {1.4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dampingFraction);
        const Spring spring(0.38, c.dampingFraction);
        SpringState state{0, 0};
        double peak = 0;
        double previous = 0;
        // Steps this short are needed to catch the peak: at damping 0.9 the overshoot is only
        // about 0.15 of 100, and it must match within one percent of itself. At 0.5 the peak is
        // about 116.3.
        for (double t = 0; t < 3; t += 0.0005) {
            state = spring.advanced(state, 100, 0.0005);
            peak = std::max(peak, state.value);
            if (c.overshoot == 0) {
                EXPECT_GE(state.value, previous - 1e-12) << "turned back at " << t;
            }
            previous = state.value;
        }
        if (c.overshoot == 0) {
            EXPECT_LE(peak, 100);
        } else {
            EXPECT_NEAR(peak, 100 * (1 + c.overshoot), 100 * c.overshoot * 0.01);
        }
    }
}

TEST(SpringTest, RetargetingKeepsValueAndVelocity)
{
    // Opening, then closing 0.1 s later: the shape turns around smoothly instead of jumping.
    const Spring spring(0.38, 0.9);
    SpringState state{190, 0};
    for (int i = 0; i < 6; ++i) {
        state = spring.advanced(state, 780, frame);
    }
    ASSERT_GT(state.velocity, 0);
    // A step of zero time must give the state back bit for bit, whatever the target, or each
    // retargeting would cause a small jump.
    const SpringState atRetarget = spring.advanced(state, 190, 0);
    EXPECT_EQ(atRetarget.value, state.value);
    EXPECT_EQ(atRetarget.velocity, state.velocity);

    const double dt = 1e-4;
    const SpringState next = spring.advanced(state, 190, dt);
    // Over so short a step the value moves by velocity times time; what the acceleration adds
    // stays below the tolerance.
    EXPECT_NEAR(next.value, state.value + state.velocity * dt, 1e-3);
    EXPECT_GT(next.value, state.value);  // momentum first carries it on
    EXPECT_LT(next.velocity, state.velocity);

    for (int i = 0; i < 120; ++i) {
        state = spring.advanced(state, 190, frame);
    }
    EXPECT_TRUE(spring.isSettled(state, 190, 0.001));
}

TEST(SpringTest, WithoutResponseItJumps)
{
    // A period of zero would mean an infinite frequency, so this case cannot follow the usual
    // formulas. The step ends on the target at rest and the old velocity of 9 is dropped.
    const Spring instant(0, 1);
    const SpringState state = instant.advanced({3, 9}, 12, frame);
    EXPECT_EQ(state.value, 12);
    EXPECT_EQ(state.velocity, 0);
    EXPECT_TRUE(instant.isSettled(state, 12, 0.001));
}

}  // namespace
