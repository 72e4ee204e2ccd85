/*
 * Both setters compare against the QTimer itself, the sole state, and signal after it has taken
 * the new value.
 */
#include "ui/Timeline.h"

#include <cmath>

namespace nolta {

Timeline::Timeline(QObject* parent) : QObject(parent)
{
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &Timeline::tick);
}

void Timeline::setInterval(qreal seconds)
{
    // Rounds to whole milliseconds, so 0.0167 s becomes 17; NaN, infinity, zero and negatives
    // become 0.
    const int milliseconds = std::isfinite(seconds) && seconds > 0 ? int(std::lround(seconds * 1000)) : 0;
    if (milliseconds == timer_.interval()) {
        return;
    }
    timer_.setInterval(milliseconds);
    emit intervalChanged();
}

void Timeline::setRunning(bool running)
{
    if (running == timer_.isActive()) {
        return;
    }
    if (running) {
        timer_.start();
    } else {
        timer_.stop();
    }
    emit runningChanged();
}

}  // namespace nolta
