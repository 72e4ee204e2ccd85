#include "platform/linux/x11/MotionThinning.h"

#include <gtest/gtest.h>

using namespace nolta;
using namespace std::chrono_literals;

namespace {

constexpr auto refresh = 16ms;

struct Thinning : ::testing::Test {
    MotionThinning thinning{refresh};
    MotionThinning::Clock::time_point t0{};

    MotionThinning::Clock::time_point at(std::chrono::milliseconds ms) const { return t0 + ms; }
};

TEST_F(Thinning, TheFirstMoveGoesOnAndTheNewestOfTheRefreshGoesRoundAtItsEnd)
{
    EXPECT_TRUE(thinning.move(at(0ms)));
    EXPECT_FALSE(thinning.due());
    EXPECT_FALSE(thinning.move(at(1ms)));
    EXPECT_FALSE(thinning.move(at(9ms)));
    ASSERT_TRUE(thinning.due());
    EXPECT_EQ(*thinning.due(), at(refresh));

    EXPECT_TRUE(thinning.send(at(16ms)));
    EXPECT_FALSE(thinning.due());
    EXPECT_FALSE(thinning.send(at(17ms))) << "only one goes round per refresh";
    EXPECT_FALSE(thinning.move(at(20ms))) << "the refresh of the one sent round";
    EXPECT_TRUE(thinning.arrived());
    EXPECT_EQ(*thinning.due(), at(32ms));

    // After a pause the next move goes on at once again.
    EXPECT_TRUE(thinning.send(at(32ms)));
    EXPECT_TRUE(thinning.arrived());
    EXPECT_TRUE(thinning.move(at(100ms)));
    EXPECT_FALSE(thinning.due());
}

TEST_F(Thinning, WhatGoesOnMeanwhileDropsTheHeldMoveAndTheOneOnItsWay)
{
    // A press (or release, drag, enter, leave) brings its own position: the held move is not sent.
    ASSERT_TRUE(thinning.move(at(0ms)));
    ASSERT_FALSE(thinning.move(at(5ms)));
    thinning.other();
    EXPECT_FALSE(thinning.due());
    EXPECT_FALSE(thinning.send(at(16ms)));

    // One sent round, then a press goes on before it arrives: arriving later, it would undo the press.
    ASSERT_FALSE(thinning.move(at(8ms)));
    ASSERT_TRUE(thinning.send(at(16ms)));
    thinning.other();
    EXPECT_FALSE(thinning.arrived());

    // A move that goes on after its refresh overtakes one still on its way, which then is dropped; one
    // sent after it arrives.
    ASSERT_FALSE(thinning.move(at(20ms)));
    ASSERT_TRUE(thinning.send(at(32ms)));
    ASSERT_TRUE(thinning.move(at(48ms)));
    ASSERT_FALSE(thinning.move(at(50ms)));
    ASSERT_TRUE(thinning.send(at(64ms)));
    EXPECT_FALSE(thinning.arrived());
    EXPECT_TRUE(thinning.arrived());

    // A core motion someone else sent goes on.
    EXPECT_TRUE(thinning.arrived());
}

TEST_F(Thinning, AMoveAfterTheRefreshGoesOnEvenBeforeTheHeldOneIsSent)
{
    ASSERT_TRUE(thinning.move(at(0ms)));
    ASSERT_FALSE(thinning.move(at(10ms)));
    EXPECT_TRUE(thinning.move(at(17ms)));  // the timer came late: this one is newer anyway
    EXPECT_FALSE(thinning.due());
    EXPECT_FALSE(thinning.send(at(18ms)));
}

}  // namespace
