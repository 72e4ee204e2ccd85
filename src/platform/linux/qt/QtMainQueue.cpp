#include "platform/linux/qt/QtMainQueue.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace nolta {

namespace {

using SteadyClock = std::chrono::steady_clock;

// `seconds` on the steady clock; none, negative and NaN are zero, and long spans are capped at a century,
// well inside the clock's range.
SteadyClock::duration span(double seconds)
{
    constexpr double century = 100.0 * 365 * 86400;
    const double clamped = seconds > 0 ? std::min(seconds, century) : 0.0;
    return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(clamped));
}

// Whole milliseconds until `deadline`, rounded up, so that a timer started for them never ends before it.
int millisecondsUntil(SteadyClock::time_point deadline)
{
    const auto left = deadline - SteadyClock::now();
    if (left <= SteadyClock::duration::zero()) {
        return 0;
    }
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return int(std::min<decltype(ms)>(ms, INT_MAX));
}

// A single-shot timer for a deadline. Qt may still wake a timer a little early (its coarse timers by up to
// 5 %), and a far deadline does not fit one start: on each wake-up before the deadline, rearmIfEarly
// starts it again for what is left.
QTimer* deadlineTimer(QObject* parent)
{
    auto* timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

bool rearmIfEarly(QTimer* timer, SteadyClock::time_point deadline)
{
    if (const int left = millisecondsUntil(deadline); left > 0) {
        timer->start(left);
        return true;
    }
    return false;
}

// Stops and releases a timer from whatever thread the cancellation comes.
void release(QObject* queue, const QPointer<QTimer>& timer)
{
    auto stop = [timer] {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    };
    if (QThread::currentThread() == queue->thread()) {
        stop();
    } else {
        QMetaObject::invokeMethod(queue, stop, Qt::QueuedConnection);
    }
}

}  // namespace

QtMainQueue::QtMainQueue(QObject* parent) : QObject(parent) {}

void QtMainQueue::post(std::function<void()> task)
{
    QMetaObject::invokeMethod(this, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

void QtMainQueue::onMainThread(std::function<void()> task)
{
    if (QThread::currentThread() == thread()) {
        task();
    } else {
        post(std::move(task));
    }
}

std::shared_ptr<WorkItem> QtMainQueue::postAfter(double delay, std::function<void()> task)
{
    auto item = std::make_shared<WorkItem>(std::move(task));
    // Due from the call, not from when the main thread gets to arming it.
    onMainThread([this, item, due = SteadyClock::now() + span(delay)] { arm(item, due); });
    return item;
}

std::shared_ptr<RepeatingTimer> QtMainQueue::scheduleRepeating(double interval, std::function<void()> tick)
{
    auto timer = std::make_shared<RepeatingTimer>(std::move(tick));
    const auto period = span(interval > 0.001 ? interval : 0.001);  // NaN too becomes a millisecond
    onMainThread([this, timer, first = SteadyClock::now() + period, period] { arm(timer, first, period); });
    return timer;
}

void QtMainQueue::arm(const std::shared_ptr<WorkItem>& item, SteadyClock::time_point due)
{
    if (item->isCancelled()) {
        return;
    }
    auto* timer = deadlineTimer(this);
    // The timer owns the item until it fires; the item only points back at the timer.
    connect(timer, &QTimer::timeout, timer, [timer, item, due] {
        if (rearmIfEarly(timer, due)) {
            return;
        }
        timer->deleteLater();
        item->perform();
    });
    item->setOnCancel([this, guard = QPointer<QTimer>(timer)] { release(this, guard); });
    if (item->isCancelled()) {  // cancelled on another thread while being armed
        timer->deleteLater();
        return;
    }
    timer->start(millisecondsUntil(due));
}

void QtMainQueue::arm(const std::shared_ptr<RepeatingTimer>& repeating, SteadyClock::time_point first,
                      SteadyClock::duration period)
{
    if (!repeating->isValid()) {
        return;
    }
    // Tick k is due `k` periods after the start; ticks missed while the loop was busy are skipped.
    auto* timer = deadlineTimer(this);
    connect(timer, &QTimer::timeout, timer, [timer, repeating, due = first, period]() mutable {
        if (rearmIfEarly(timer, due)) {
            return;
        }
        repeating->fire();
        if (!repeating->isValid()) {
            return;  // invalidated by its own tick: already released
        }
        const auto now = SteadyClock::now();
        if (due <= now) {
            due += period * ((now - due) / period + 1);
        }
        timer->start(millisecondsUntil(due));
    });
    repeating->setOnInvalidate([this, guard = QPointer<QTimer>(timer)] { release(this, guard); });
    if (!repeating->isValid()) {
        timer->deleteLater();
        return;
    }
    timer->start(millisecondsUntil(first));
}

int QtMainQueue::armedTimerCount() const
{
    const auto timers = findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    return int(std::count_if(timers.begin(), timers.end(), [](const QTimer* t) { return t->isActive(); }));
}

}  // namespace nolta
