/*
 * Drives Debounce on simulated time, so delays are exact and no test sleeps. Timeline supplies
 * both the clock and the scheduler that Debounce is built with, and tasks run only inside
 * advanceTo(). A test moves the time, calls notify(), and records the moments at which the action
 * ran. The functions handed out point back to the Timeline, so it has to outlive the Debounce.
 */
#include "Debounce.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace nolta;

namespace {

// Delayed tasks on a virtual millisecond timeline.
struct Timeline {
    unsigned now = 0;
    // Sorted by due time; tasks due at the same moment run in the order they were added.
    std::multimap<unsigned, std::function<void()>> due;

    Debounce::Schedule schedule()
    {
        return [this](unsigned delayMs, std::function<void()> task) {
            due.emplace(now + delayMs, std::move(task));
            ++scheduled;
        };
    }
    Debounce::Now clock()
    {
        return [this] { return std::uint64_t{now}; };
    }
    // Counts all tasks ever scheduled, while `due` holds just those still waiting.
    unsigned scheduled = 0;

    // A task may schedule another, so it is moved out and erased before it runs, and the loop
    // looks at the front anew each time. `now` stands at the task's own due time while it runs, so
    // a follow-up task counts its delay from there.
    void advanceTo(unsigned ms)
    {
        while (!due.empty() && due.begin()->first <= ms) {
            auto task = std::move(due.begin()->second);
            now = due.begin()->first;
            due.erase(due.begin());
            task();
        }
        now = ms;
    }
};

TEST(Debounce, ABurstGivesOneActionSixtyMillisecondsAfterItsLastNotification)
{
    Timeline timeline;
    std::vector<unsigned> actions;
    Debounce debounce(60, timeline.schedule(), timeline.clock(), [&] { actions.push_back(timeline.now); });

    for (unsigned i = 0; i < 10; ++i) {  // ten notifications 20 ms apart
        timeline.advanceTo(i * 20);
        debounce.notify();
    }
    // The last notification comes at 9 * 20 = 180, so the action is due at 240 and not a
    // millisecond earlier.
    timeline.advanceTo(239);
    EXPECT_TRUE(actions.empty());
    timeline.advanceTo(1000);
    EXPECT_EQ(actions, std::vector<unsigned>{240});
}

TEST(Debounce, NotificationsFurtherApartThanTheDelayEachAct)
{
    Timeline timeline;
    std::vector<unsigned> actions;
    Debounce debounce(60, timeline.schedule(), timeline.clock(), [&] { actions.push_back(timeline.now); });

    debounce.notify();
    // The first action runs here, at 60, before the second notification, which then acts at 120.
    timeline.advanceTo(60);
    debounce.notify();
    timeline.advanceTo(200);
    EXPECT_EQ(actions, (std::vector<unsigned>{60, 120}));
}

// A player flooding change signals: a hundred thousand notifications, ten per millisecond, leave one task
// scheduled at a time, and a new one only each time the pending one came due early.
TEST(Debounce, AFloodOfNotificationsKeepsOneTaskScheduled)
{
    Timeline timeline;
    std::vector<unsigned> actions;
    Debounce debounce(60, timeline.schedule(), timeline.clock(), [&] { actions.push_back(timeline.now); });

    for (unsigned i = 0; i < 100000; ++i) {
        timeline.advanceTo(i / 10);
        debounce.notify();
        ASSERT_LE(timeline.due.size(), 1u) << "after notification " << i;
    }
    timeline.advanceTo(20000);
    // The last notification falls at 99999 / 10 = 9999 in whole milliseconds. Rescheduling about
    // every 60 ms until then makes some 167 tasks, below the limit of 200.
    EXPECT_EQ(actions, std::vector<unsigned>{9999 + 60});
    EXPECT_LE(timeline.scheduled, 200u) << "about one per 60 ms of the ten-second flood";
}

}  // namespace
