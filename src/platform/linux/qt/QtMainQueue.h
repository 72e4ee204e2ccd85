#pragma once

#include "base/MainQueue.h"

#include <QObject>

#include <chrono>

namespace nolta {

// The main queue on Qt's event loop. Each delayed item and each repeating timer owns one QTimer that is
// stopped and released the moment the item is cancelled or the timer invalidated, so nothing keeps waking
// the process once its work is gone. Nothing runs before its time on the steady clock: an item never
// before its delay, tick k of a repeating timer never before k intervals.
class QtMainQueue final : public QObject, public MainQueue {
public:
    explicit QtMainQueue(QObject* parent = nullptr);

    void post(std::function<void()> task) override;
    std::shared_ptr<WorkItem> postAfter(double delay, std::function<void()> task) override;
    std::shared_ptr<RepeatingTimer> scheduleRepeating(double interval, std::function<void()> tick) override;

    // Timers currently armed; for tests.
    int armedTimerCount() const;

private:
    void onMainThread(std::function<void()> task);
    void arm(const std::shared_ptr<WorkItem>& item, std::chrono::steady_clock::time_point due);
    void arm(const std::shared_ptr<RepeatingTimer>& timer, std::chrono::steady_clock::time_point first,
             std::chrono::steady_clock::duration period);
};

}  // namespace nolta
