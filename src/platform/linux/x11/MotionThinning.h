#pragma once

#include <chrono>
#include <optional>

namespace nolta {

// Which of the pointer's moves over Nolta's windows go on to Qt. Qt Quick looks for hover and pointer
// targets through the whole item tree on every move, and a mouse may report a thousand a second; nothing
// on the screen changes more than once per display refresh. The first move after a pause goes on at once;
// later ones within the same refresh are held back, and at its end the newest of them goes the long way
// round, through the server, so that it reaches Qt in order with whatever else happens meanwhile. Presses,
// releases, drags and the pointer entering or leaving always go on at once. A move held back or on its
// way round is dropped once something newer has gone on: arriving after it, it would undo it.
class MotionThinning {
public:
    using Clock = std::chrono::steady_clock;

    explicit MotionThinning(Clock::duration interval) : interval_(interval) {}

    // A move with no button down: whether it goes on now (or is held back).
    bool move(Clock::time_point now);
    // Something else of the pointer's that goes on now.
    void other();
    // When the move held back is due, while there is one.
    std::optional<Clock::time_point> due() const;
    // Whether a move held back now goes round; from then on it is on its way.
    bool send(Clock::time_point now);
    // A move that went round arrives: whether it goes on.
    bool arrived();

private:
    Clock::duration interval_;
    std::optional<Clock::time_point> lastPassed_;
    bool holding_ = false;
    int onTheWay_ = 0;
    int outdated_ = 0;  // of those on their way, the first so many arrive too late
};

}  // namespace nolta
