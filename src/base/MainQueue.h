#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace nolta {

// A delayed task that can be cancelled before it runs. The queue that created it runs `perform()`
// when it is due; a cancelled item does nothing.
class WorkItem {
public:
    explicit WorkItem(std::function<void()> task) : task_(std::move(task)) {}

    void cancel();
    bool isCancelled() const { return cancelled_.load(); }
    void perform();

    // Lets a queue release its own timer when the item is cancelled.
    void setOnCancel(std::function<void()> onCancel);

private:
    std::function<void()> task_;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::function<void()> onCancel_;
};

// A repeating timer; `invalidate()` stops it for good.
class RepeatingTimer {
public:
    explicit RepeatingTimer(std::function<void()> tick) : tick_(std::move(tick)) {}

    void invalidate();
    bool isValid() const { return !invalidated_.load(); }
    void fire();

    void setOnInvalidate(std::function<void()> onInvalidate);

private:
    std::function<void()> tick_;
    std::atomic<bool> invalidated_{false};
    std::mutex mutex_;
    std::function<void()> onInvalidate_;
};

// All main-thread scheduling goes through this port.
class MainQueue {
public:
    virtual ~MainQueue() = default;

    // Runs `task` on the main thread soon, after the tasks posted before it. Callable from any thread.
    virtual void post(std::function<void()> task) = 0;

    // Runs `task` on the main thread `delay` seconds from now unless the returned item is cancelled.
    virtual std::shared_ptr<WorkItem> postAfter(double delay, std::function<void()> task) = 0;

    // Calls `tick` every `interval` seconds on the main thread until the timer is invalidated.
    virtual std::shared_ptr<RepeatingTimer> scheduleRepeating(double interval, std::function<void()> tick) = 0;
};

// Wraps a member call so that it does nothing once its owner is gone.
template <class Owner, class F>
auto weakly(const std::shared_ptr<Owner>& owner, F&& f)
{
    return [weak = std::weak_ptr<Owner>(owner), f = std::forward<F>(f)](auto&&... args) {
        if (auto strong = weak.lock()) {
            f(*strong, std::forward<decltype(args)>(args)...);
        }
    };
}

}  // namespace nolta
