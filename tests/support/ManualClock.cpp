/*
 * Runs queued work on simulated time. Posting turns a task or timer into an entry with a due time;
 * advance() repeatedly takes the earliest entry, moves the clock to it and runs it, until nothing
 * is due by the target. The mutex guards the entry list but is released while work runs, so a task
 * may post more.
 */
#include "support/ManualClock.h"

#include <algorithm>

namespace nolta::testing {

void ManualMainQueue::schedule(Entry entry)
{
    std::lock_guard lock(mutex_);
    // Callers pass 0 here; the number drawn under the lock is what keeps equal due times in
    // posting order.
    entry.sequence = sequence_++;
    entries_.push_back(std::move(entry));
}

void ManualMainQueue::post(std::function<void()> task)
{
    schedule({clock_.now(), 0, std::make_shared<WorkItem>(std::move(task)), nullptr, 0});
}

std::shared_ptr<WorkItem> ManualMainQueue::postAfter(double delay, std::function<void()> task)
{
    auto item = std::make_shared<WorkItem>(std::move(task));
    schedule({clock_.now() + delay, 0, item, nullptr, 0});
    return item;
}

std::shared_ptr<RepeatingTimer> ManualMainQueue::scheduleRepeating(double interval, std::function<void()> tick)
{
    auto timer = std::make_shared<RepeatingTimer>(std::move(tick));
    schedule({clock_.now() + interval, 0, nullptr, timer, interval});
    return timer;
}

void ManualMainQueue::advance(double seconds)
{
    const Instant target = clock_.now() + seconds;
    for (;;) {
        Entry next;
        {
            std::lock_guard lock(mutex_);
            // Repeated on every pass, because the work just run may have cancelled a later entry.
            std::erase_if(entries_, [](const Entry& e) {
                return (e.item && e.item->isCancelled()) || (e.timer && !e.timer->isValid());
            });
            auto it = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
                return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
            });
            if (it == entries_.end() || it->due > target) {
                break;
            }
            next = std::move(*it);
            entries_.erase(it);
        }
        // An overdue entry runs at the current time; the clock is not turned back for it.
        if (next.due > clock_.now()) {
            clock_.set(next.due);
        }
        if (next.item) {
            next.item->perform();
        } else if (next.timer && next.timer->isValid()) {
            next.timer->fire();
            if (next.timer->isValid()) {
                // Counted from the due time, so ticks don't drift: with an interval of 0.4,
                // advance(1) fires at 0.4 and 0.8 and leaves 1.2 queued.
                schedule({next.due + next.interval, 0, nullptr, next.timer, next.interval});
            }
        }
    }
    if (target > clock_.now()) {
        clock_.set(target);
    }
}

std::size_t ManualMainQueue::scheduledCount() const
{
    std::lock_guard lock(mutex_);
    return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
        return (e.item && !e.item->isCancelled()) || (e.timer && e.timer->isValid());
    });
}

std::size_t ManualMainQueue::activeTimerCount() const
{
    std::lock_guard lock(mutex_);
    return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.timer && e.timer->isValid(); });
}

}  // namespace nolta::testing
