#include "platform/linux/qt/QtMainQueue.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace nolta {

namespace {

int milliseconds(double seconds)
{
    if (!(seconds > 0)) {
        return 0;  // also NaN
    }
    return int(std::min(std::ceil(seconds * 1000.0), double(INT_MAX)));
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
    onMainThread([this, item, delay] { arm(item, delay); });
    return item;
}

std::shared_ptr<RepeatingTimer> QtMainQueue::scheduleRepeating(double interval, std::function<void()> tick)
{
    auto timer = std::make_shared<RepeatingTimer>(std::move(tick));
    onMainThread([this, timer, interval] { arm(timer, interval); });
    return timer;
}

void QtMainQueue::arm(const std::shared_ptr<WorkItem>& item, double delay)
{
    if (item->isCancelled()) {
        return;
    }
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // The timer owns the item until it fires; the item only points back at the timer.
    connect(timer, &QTimer::timeout, timer, [timer, item] {
        timer->deleteLater();
        item->perform();
    });
    item->setOnCancel([this, guard = QPointer<QTimer>(timer)] { release(this, guard); });
    if (item->isCancelled()) {  // cancelled on another thread while being armed
        timer->deleteLater();
        return;
    }
    timer->start(milliseconds(delay));
}

void QtMainQueue::arm(const std::shared_ptr<RepeatingTimer>& repeating, double interval)
{
    if (!repeating->isValid()) {
        return;
    }
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, timer, [repeating] { repeating->fire(); });
    repeating->setOnInvalidate([this, guard = QPointer<QTimer>(timer)] { release(this, guard); });
    if (!repeating->isValid()) {
        timer->deleteLater();
        return;
    }
    timer->start(std::max(1, milliseconds(interval)));
}

int QtMainQueue::armedTimerCount() const
{
    const auto timers = findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    return int(std::count_if(timers.begin(), timers.end(), [](const QTimer* t) { return t->isActive(); }));
}

}  // namespace nolta
