#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace nolta {

// Collapses a burst of change notifications into one action, run `delayMs` after the last notification of
// the burst. Notifications may come from any thread; the action runs wherever `schedule` runs its tasks.
class Debounce {
public:
    using Schedule = std::function<void(unsigned delayMs, std::function<void()> task)>;

    Debounce(unsigned delayMs, Schedule schedule, std::function<void()> action)
        : delayMs_(delayMs), schedule_(std::move(schedule)), action_(std::move(action))
    {
    }

    void notify()
    {
        const std::uint64_t token = ++generation_;
        schedule_(delayMs_, [this, token] {
            if (generation_.load() == token) {
                action_();
            }
        });
    }

private:
    unsigned delayMs_;
    Schedule schedule_;
    std::function<void()> action_;
    std::atomic<std::uint64_t> generation_{0};  // notifications seen; a later one voids the earlier tasks
};

}  // namespace nolta
