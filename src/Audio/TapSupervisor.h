#pragma once

#include "Audio/AudioSpectrum.h"
#include "base/Clock.h"
#include "base/MainQueue.h"

#include <functional>
#include <memory>

namespace nolta {

// Runs the audio tap only while the live activity shows its levels: starts it at once, stops it 4 s after the
// live activity ended, and while it is wanted checks it every 2 s and rebuilds a tap whose callbacks stalled
// or that hears only silence, no sooner than a back-off of 6 s doubling up to 60 s allows. A tap that failed
// to start is retried by those checks alone, on the same back-off, however often the live activity's inputs
// change. A start whose outcome has not come back yet is left alone: it is neither checked nor retried, but
// a stop ends it.
// Main thread only; lives in a shared_ptr (its timers hold it weakly).
class TapSupervisor : public std::enable_shared_from_this<TapSupervisor> {
public:
    static constexpr double stopDelay = 4;
    static constexpr double watchdogInterval = 2;
    static constexpr double startGrace = 3;        // a tap younger than this counts as healthy
    static constexpr double callbackTimeout = 2;   // no callback for longer: stalled
    static constexpr double signalTimeout = 4;     // no sound for longer: silent
    static constexpr double soundRecency = 1.5;    // sound this recent resets the back-off
    static constexpr double initialBackoff = 6;
    static constexpr double maximumBackoff = 60;

    // `liveActivityActive` is read at every update and watchdog tick.
    static std::shared_ptr<TapSupervisor> create(const Clock& clock, MainQueue& mainQueue,
                                                 std::shared_ptr<AudioSpectrum> spectrum,
                                                 std::function<bool()> liveActivityActive);

    // Makes the tap follow the live activity; call after every change of one of its inputs.
    void update();
    // At termination: no pending stop, no watchdog, the tap stopped.
    void stop();

    bool hasPendingStop() const { return pendingStop_ != nullptr; }
    bool hasWatchdog() const { return watchdog_ != nullptr; }
    double backoff() const { return backoff_; }

private:
    TapSupervisor(const Clock& clock, MainQueue& mainQueue, std::shared_ptr<AudioSpectrum> spectrum,
                  std::function<bool()> liveActivityActive);

    void startWatchdog();
    void check();
    double now() const { return clock_.now().absoluteSeconds(); }

    const Clock& clock_;
    MainQueue& mainQueue_;
    std::shared_ptr<AudioSpectrum> spectrum_;
    std::function<bool()> liveActivityActive_;
    std::shared_ptr<WorkItem> pendingStop_;
    std::shared_ptr<RepeatingTimer> watchdog_;
    double backoff_ = initialBackoff;
    Instant lastRestart_ = Instant::distantPast();  // the first rebuild is never held back
};

}  // namespace nolta
