/*
 * Ends delayed and repeating work once: an atomic flag lets the first caller through, which takes
 * the hook under the mutex and calls it after unlocking. A hook set after that is stored but not
 * called.
 */
#include "base/MainQueue.h"

namespace nolta {

void WorkItem::cancel()
{
    if (cancelled_.exchange(true)) {
        return;
    }
    std::function<void()> onCancel;
    {
        std::lock_guard lock(mutex_);
        onCancel = std::move(onCancel_);
    }
    if (onCancel) {
        onCancel();
    }
}

void WorkItem::perform()
{
    // Checked once, before the task starts: a cancel that arrives during the task does not
    // interrupt it.
    if (!isCancelled() && task_) {
        task_();
    }
}

void WorkItem::setOnCancel(std::function<void()> onCancel)
{
    std::lock_guard lock(mutex_);
    onCancel_ = std::move(onCancel);
}

void RepeatingTimer::invalidate()
{
    if (invalidated_.exchange(true)) {
        return;
    }
    std::function<void()> onInvalidate;
    {
        std::lock_guard lock(mutex_);
        onInvalidate = std::move(onInvalidate_);
    }
    if (onInvalidate) {
        onInvalidate();
    }
}

void RepeatingTimer::fire()
{
    if (isValid() && tick_) {
        tick_();
    }
}

void RepeatingTimer::setOnInvalidate(std::function<void()> onInvalidate)
{
    std::lock_guard lock(mutex_);
    onInvalidate_ = std::move(onInvalidate);
}

}  // namespace nolta
