#pragma once

#include "base/MainQueue.h"

#include <QObject>

namespace nolta {

// The main queue on Qt's event loop. Each delayed item and each repeating timer owns one QTimer that is
// stopped and released the moment the item is cancelled or the timer invalidated, so nothing keeps waking
// the process once its work is gone.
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
    void arm(const std::shared_ptr<WorkItem>& item, double delay);
    void arm(const std::shared_ptr<RepeatingTimer>& timer, double interval);
};

}  // namespace nolta
