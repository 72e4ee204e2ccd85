#pragma once

#include "base/Clock.h"
#include "base/MainQueue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace nolta::testing {

// A clock that moves only when the test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Instant start = Instant::fromAbsolute(800000000.0)) : now_(start) {}
    Instant now() const override
    {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void set(Instant t)
    {
        std::lock_guard lock(mutex_);
        now_ = t;
    }
    void advance(double seconds) { set(now() + seconds); }

private:
    mutable std::mutex mutex_;
    Instant now_;
};

// A main queue on a manual clock: nothing runs until the test advances time, and then every due item runs
// in time order (ties in posting order) with the clock set to the item's due time.
class ManualMainQueue final : public MainQueue {
public:
    explicit ManualMainQueue(ManualClock& clock) : clock_(clock) {}

    void post(std::function<void()> task) override;
    std::shared_ptr<WorkItem> postAfter(double delay, std::function<void()> task) override;
    std::shared_ptr<RepeatingTimer> scheduleRepeating(double interval, std::function<void()> tick) override;

    // Runs everything due now (including what those items post for now).
    void runPending() { advance(0); }
    // Moves the clock forward by `seconds`, running due items on the way.
    void advance(double seconds);

    // Items (one-shot and timers) that are still scheduled and not cancelled.
    std::size_t scheduledCount() const;
    std::size_t activeTimerCount() const;

private:
    struct Entry {
        Instant due;
        std::uint64_t sequence;
        std::shared_ptr<WorkItem> item;        // one-shot
        std::shared_ptr<RepeatingTimer> timer;  // or repeating
        double interval = 0;
    };
    void schedule(Entry entry);

    ManualClock& clock_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::uint64_t sequence_ = 0;
};

}  // namespace nolta::testing
