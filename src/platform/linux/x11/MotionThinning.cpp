/*
 * Decides by time and two counters which pointer moves pass; the caller waits until due(), calls
 * send(), and reports each returning move to arrived().
 */
#include "platform/linux/x11/MotionThinning.h"

namespace nolta {

bool MotionThinning::move(Clock::time_point now)
{
    if (lastPassed_ && now - *lastPassed_ < interval_) {
        holding_ = true;
        return false;
    }
    lastPassed_ = now;
    other();
    return true;
}

void MotionThinning::other()
{
    holding_ = false;
    // Set, not added to: with two moves on their way it becomes 2, so the next two arrivals are
    // dropped and one sent later passes.
    outdated_ = onTheWay_;
}

std::optional<MotionThinning::Clock::time_point> MotionThinning::due() const
{
    if (!holding_) {
        return std::nullopt;
    }
    return *lastPassed_ + interval_;
}

bool MotionThinning::send(Clock::time_point now)
{
    if (!holding_) {
        return false;
    }
    holding_ = false;
    lastPassed_ = now;
    ++onTheWay_;
    return true;
}

bool MotionThinning::arrived()
{
    if (onTheWay_ == 0) {
        return true;  // someone else's
    }
    --onTheWay_;
    if (outdated_ > 0) {
        --outdated_;
        return false;
    }
    return true;
}

}  // namespace nolta
