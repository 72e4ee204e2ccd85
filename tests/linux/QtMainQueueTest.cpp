/*
 * Checks that posted, delayed and repeating work runs on the main thread, in order and not before
 * its time. The tests run on that thread themselves, and queued work proceeds only while they
 * process events, so they queue first, then pump and then look at what ran. The armed timer count
 * shows whether finished or cancelled work leaves a timer behind.
 */
#include "platform/linux/qt/QtMainQueue.h"

#include "QtTestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

using namespace nolta;
using namespace nolta::testing;
using namespace std::chrono_literals;

namespace {

struct QtMainQueueTest : ::testing::Test {
    void SetUp() override { qtTestApplication(); }
    QtMainQueue queue;
    // Needs no lock, because tasks append to it on the thread that also reads it.
    std::vector<std::string> ran;
};

TEST_F(QtMainQueueTest, TasksPostedFromAnyThreadRunOnTheMainThreadInOrder)
{
    std::vector<bool> onMain;
    std::thread poster([&] {
        for (const char* name : {"a", "b", "c"}) {
            queue.post([&, name] {
                ran.push_back(name);
                onMain.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
            });
        }
    });
    // No events are processed during the join, so post() has to return without waiting for its
    // task; otherwise this would hang.
    poster.join();
    ASSERT_TRUE(processEventsUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(onMain, (std::vector<bool>{true, true, true}));
}

TEST_F(QtMainQueueTest, DelayedItemsRunByDueTimeAndCancelledOnesNever)
{
    // Queued in a different order than due, so running them in the order of posting would fail.
    auto late = queue.postAfter(0.06, [&] { ran.push_back("late"); });
    auto early = queue.postAfter(0.01, [&] { ran.push_back("early"); });
    auto cancelled = queue.postAfter(0.03, [&] { ran.push_back("cancelled"); });
    cancelled->cancel();
    ASSERT_TRUE(processEventsUntil([&] { return ran.size() == 2; }));
    // Gives the cancelled item further time to show up by mistake.
    processEventsFor(50ms);
    EXPECT_EQ(ran, (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(queue.armedTimerCount(), 0);
}

// The caller may drop the item; it still runs, as the welcome's delayed open relies on.
TEST_F(QtMainQueueTest, AnItemNobodyHoldsStillRuns)
{
    queue.postAfter(0.01, [&] { ran.push_back("dropped"); });
    ASSERT_TRUE(processEventsUntil([&] { return !ran.empty(); }));
    EXPECT_EQ(queue.armedTimerCount(), 0);
}

// Nothing may keep waking the program once its work is gone.
TEST_F(QtMainQueueTest, CancellingStopsTheTimerAtOnce)
{
    auto item = queue.postAfter(60, [&] { ran.push_back("never"); });
    EXPECT_EQ(queue.armedTimerCount(), 1);
    item->cancel();
    // Read before any event is processed: cancel() itself must disarm the timer.
    EXPECT_EQ(queue.armedTimerCount(), 0);
    processEventsFor(20ms);
    EXPECT_TRUE(ran.empty());
}

TEST_F(QtMainQueueTest, RepeatingTimerTicksUntilInvalidatedAndThenStops)
{
    int ticks = 0;
    std::shared_ptr<RepeatingTimer> timer;
    // The callback reads the variable by reference. It is assigned by then, since no tick can come
    // before events are processed below.
    timer = queue.scheduleRepeating(0.01, [&] {
        if (++ticks == 3) {
            timer->invalidate();
        }
    });
    EXPECT_EQ(queue.armedTimerCount(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return ticks == 3; }));
    EXPECT_EQ(queue.armedTimerCount(), 0);
    processEventsFor(60ms);
    EXPECT_EQ(ticks, 3);
}

// Nothing runs before its time: the relay's restart is 2.0 s after its end, never 1.9 s. Items at staggered
// delays and a repeating timer meet the event loop at every phase of its coarse rounding; the upper bound
// only catches an item that never comes.
TEST_F(QtMainQueueTest, NoDelayedItemAndNoTickRunsEarly)
{
    using Clock = std::chrono::steady_clock;
    struct Run {
        double delay;
        Clock::time_point posted;
        std::optional<Clock::time_point> ran;
    };
    // Filled completely before anything is posted, because each callback keeps a reference to its
    // element and growth would move them. The delays run from 2.0 to 2.2055 s.
    std::vector<Run> runs;
    for (int i = 0; i < 16; ++i) {
        runs.push_back({2.0 + i * 0.0137, {}, std::nullopt});
    }
    std::vector<std::shared_ptr<WorkItem>> items;
    for (auto& run : runs) {
        // Taken before the call, so the measured wait can only come out too long and a failure
        // means the item really ran early.
        run.posted = Clock::now();
        items.push_back(queue.postAfter(run.delay, [&run] { run.ran = Clock::now(); }));
        std::this_thread::sleep_for(1ms);
    }
    constexpr double interval = 0.15;
    std::vector<Clock::time_point> ticks;
    const auto timerStart = Clock::now();
    auto timer = queue.scheduleRepeating(interval, [&] { ticks.push_back(Clock::now()); });

    ASSERT_TRUE(processEventsUntil([&] {
        return std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.ran.has_value(); });
    }));
    timer->invalidate();
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    for (const auto& run : runs) {
        const double waited = seconds(*run.ran - run.posted);
        EXPECT_GE(waited, run.delay) << "item of " << run.delay << " s";
        EXPECT_LT(waited, run.delay + 5.0);
    }
    // In about 2.2 s some 14 ticks are due; ten leave room for a slow machine.
    ASSERT_GE(ticks.size(), 10u);
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        // Measured from the start, not from the tick before, so small errors can't add up unseen:
        // the tenth tick may not come before 1.5 s.
        EXPECT_GE(seconds(ticks[k] - timerStart), interval * double(k + 1)) << "tick " << k + 1;
    }
}

}  // namespace
