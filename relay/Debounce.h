#pragma once

#include <cstdint>
#include <functional>

namespace nolta {

// Collapses a burst of change notifications into one action, run `delayMs` after the last notification of
// the burst. A notification only moves the deadline: one task is scheduled at a time and, when it comes due
// before the deadline, it schedules itself for the rest, so a flood of notifications costs one clock read
// each instead of a timer each. Notifications and tasks run on one thread.
class Debounce {
public:
    using Schedule = std::function<void(unsigned delayMs, std::function<void()> task)>;
    using Now = std::function<std::uint64_t()>;  // milliseconds on a clock that never goes back

    Debounce(unsigned delayMs, Schedule schedule, Now now, std::function<void()> action)
        : delayMs_(delayMs), schedule_(std::move(schedule)), now_(std::move(now)), action_(std::move(action))
    {
    }

    void notify()
    {
        deadline_ = now_() + delayMs_;
        if (!pending_) {
            pending_ = true;
            schedule_(delayMs_, [this] { due(); });
        }
    }

private:
    void due()
    {
        const std::uint64_t now = now_();
        if (now < deadline_) {
            schedule_(static_cast<unsigned>(deadline_ - now), [this] { due(); });
            return;
        }
        pending_ = false;
        action_();
    }

    unsigned delayMs_;
    Schedule schedule_;
    Now now_;
    std::function<void()> action_;
    std::uint64_t deadline_ = 0;
    bool pending_ = false;  // a task is scheduled
};

}  // namespace nolta
