/*
 * Feeds names of declared notifications into a NotificationBurst and checks what take() hands
 * back. Names of one group fold into the last to arrive, while "ringlight" cancels itself in
 * pairs. Each test builds its burst with notchBurst(), so no state passes between cases.
 */
#include "base/NotificationBurst.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nolta;

namespace {

using Names = std::vector<std::string>;

NotificationBurst notchBurst()
{
    NotificationBurst burst;
    burst.declare("open", {"pin"});
    burst.declare("close", {"pin"});
    // The cases below expect nothing after two arrivals and one notification after three.
    burst.declare("ringlight", {"", true});
    return burst;
}

TEST(NotificationBurst, FoldsABurstIntoOneNotificationPerGroup)
{
    const struct {
        Names arrived;
        Names delivered;
    } cases[] = {
        {{"open"}, {"open"}},
        {{"open", "close", "open", "close"}, {"close"}},
        {{"close", "open", "open"}, {"open"}},
        {{"ringlight"}, {"ringlight"}},
        {{"ringlight", "ringlight"}, {}},
        {{"ringlight", "ringlight", "ringlight"}, {"ringlight"}},
        // Groups keep the order of their last arrival.
        {{"open", "ringlight", "close"}, {"ringlight", "close"}},
        {{"ringlight", "close", "ringlight", "ringlight"}, {"close", "ringlight"}},
        // A name nobody declared is a group of its own.
        {{"other", "open", "other"}, {"open", "other"}},
    };
    for (const auto& c : cases) {
        NotificationBurst burst = notchBurst();
        for (const auto& name : c.arrived) {
            burst.add(name);
        }
        EXPECT_EQ(burst.take(), c.delivered) << ::testing::PrintToString(c.arrived);
    }
}

TEST(NotificationBurst, TellsTheFirstArrivalOfEachBurst)
{
    NotificationBurst burst = notchBurst();
    EXPECT_TRUE(burst.add("open"));
    // Even i adds "close" and odd i adds "open", so the last round, i = 9999, leaves "open" for
    // take().
    for (int i = 0; i < 10000; ++i) {
        EXPECT_FALSE(burst.add(i % 2 ? "open" : "close"));
    }
    EXPECT_EQ(burst.take(), Names{"open"});
    // The first take() emptied the burst, so the next add() counts as a first arrival again.
    EXPECT_EQ(burst.take(), Names{});
    EXPECT_TRUE(burst.add("ringlight"));
    EXPECT_EQ(burst.take(), Names{"ringlight"});
}

}  // namespace
