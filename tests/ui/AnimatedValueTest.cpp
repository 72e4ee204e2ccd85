/*
 * Checks how an animated value reaches its target: by spring, by timing curve, after a delay or by
 * a jump. The tests step a manual driver and compare the value with Spring and TimingCurve
 * evaluated directly. The fixture completes the value before each test, because a target set
 * before completion is taken without motion.
 */
#include "ManualAnimationDriver.h"
#include "base/Spring.h"
#include "base/TimingCurve.h"
#include "ui/AnimatedValue.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace nolta;
using namespace nolta::testing;

namespace {

constexpr double frame = 0.016;  // whole milliseconds, so the driver's clock is exact

struct AnimatedValueTest : ::testing::Test {
    ManualAnimationDriver driver;
    AnimatedValue value;

    void SetUp() override
    {
        value.classBegin();
        value.componentComplete();
    }
};

TEST_F(AnimatedValueTest, FirstValueBeforeCompletionIsTakenAsIs)
{
    // The fixture's value is already completed, so this case needs one of its own.
    AnimatedValue fresh;
    fresh.classBegin();
    fresh.setTarget(202);
    fresh.componentComplete();
    EXPECT_EQ(fresh.value(), 202);
    EXPECT_FALSE(fresh.isMoving());
}

TEST_F(AnimatedValueTest, FollowsTheSpringFrameByFrameAndStopsWhenSettled)
{
    value.setResponse(0.38);
    value.setDampingFraction(0.9);
    value.setTarget(780);
    EXPECT_TRUE(value.isMoving());
    EXPECT_EQ(value.value(), 0);  // nothing moves before the first frame

    const Spring spring(0.38, 0.9);
    for (int i = 1; i <= 30; ++i) {
        driver.advance(frame);
        // The reference is computed from rest over the whole elapsed time, 0.16 s for i = 10, so
        // an error that builds up from frame to frame would show.
        EXPECT_NEAR(value.value(), spring.advanced({0, 0}, 780, i * frame).value, 1e-6) << i;
    }
    driver.run(2, frame);
    EXPECT_FALSE(value.isMoving());
    EXPECT_EQ(value.value(), 780);

    // Settled means no frames at all: the animation driver has nothing left to run.
    QSignalSpy changes(&value, &AnimatedValue::valueChanged);
    driver.run(1, frame);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(driver.isRunning());
}

TEST_F(AnimatedValueTest, RetargetingCarriesTheVelocityOn)
{
    value.setResponse(0.38);
    value.setDampingFraction(0.9);
    value.setTarget(780);
    const Spring spring(0.38, 0.9);
    SpringState expected{0, 0};
    for (int i = 0; i < 6; ++i) {
        driver.advance(frame);
        // The reference carries its full state from frame to frame. After six frames, 0.096 s, it
        // is still under way, and the new target continues from that state; a motion restarted
        // from rest would leave this path.
        expected = spring.advanced(expected, 780, frame);
    }
    value.setTarget(190);  // closing again while it opens
    for (int i = 0; i < 40; ++i) {
        driver.advance(frame);
        expected = spring.advanced(expected, 190, frame);
        EXPECT_NEAR(value.value(), expected.value, 1e-6) << i;
    }
}

TEST_F(AnimatedValueTest, ParametersChangedWithTheTargetApplyToThatChange)
{
    // As a binding on the same model property would set them, after the target.
    value.setTarget(100);
    value.setCurve(AnimatedValue::EaseOut);
    value.setDuration(0.2);
    // Six frames are 0.096 s, or 48 % of the duration; the 0.104 s that follow complete the 0.2 s.
    driver.run(0.096, frame);
    EXPECT_NEAR(value.value(), 100 * TimingCurve::easeOut().progress(0.096 / 0.2), 1e-9);
    driver.advance(0.104);
    EXPECT_EQ(value.value(), 100);
    EXPECT_FALSE(value.isMoving());
}

TEST_F(AnimatedValueTest, CurvesEndExactlyAfterTheirDuration)
{
    value.setCurve(AnimatedValue::EaseInOut);
    value.setDuration(0.2);
    value.setTarget(10);
    driver.advance(0.1);
    // The curve is symmetric, so half the time gives half the distance.
    EXPECT_NEAR(value.value(), 5, 1e-9);
    driver.advance(0.099);
    // At 0.199 s the motion must still be running; the last millisecond ends it on the exact
    // target.
    EXPECT_TRUE(value.isMoving());
    EXPECT_LT(value.value(), 10);
    driver.advance(0.001);
    EXPECT_EQ(value.value(), 10);
    EXPECT_FALSE(value.isMoving());
}

TEST_F(AnimatedValueTest, DelayHoldsTheValueThenStartsFromThatInstant)
{
    value.setResponse(0.42);
    value.setDampingFraction(1);
    value.setDelay(0.06);
    value.setTarget(1);
    // Three frames stay within the delay, and waiting already counts as moving.
    driver.run(0.048, frame);
    EXPECT_EQ(value.value(), 0);
    EXPECT_TRUE(value.isMoving());
    driver.advance(frame);  // 0.064 s: 4 ms past the delay
    EXPECT_NEAR(value.value(), Spring(0.42, 1).advanced({0, 0}, 1, 0.004).value, 1e-9);
}

TEST_F(AnimatedValueTest, ChangesWithoutAnimationJump)
{
    QSignalSpy moving(&value, &AnimatedValue::movingChanged);
    {
        // The braces limit the guard to this one change.
        AnimatedValue::WithoutAnimation instant;
        value.setTarget(42);
    }
    EXPECT_EQ(value.value(), 42);
    EXPECT_FALSE(value.isMoving());
    EXPECT_EQ(moving.count(), 0);

    // A jump also ends a motion under way.
    value.setTarget(0);
    driver.advance(frame);
    {
        AnimatedValue::WithoutAnimation instant;
        value.setTarget(7);
    }
    EXPECT_EQ(value.value(), 7);
    EXPECT_FALSE(value.isMoving());
    // One more frame shows that the interrupted motion towards 0 no longer writes to the value.
    driver.advance(frame);
    EXPECT_EQ(value.value(), 7);
}

}  // namespace
