#include "Audio/TapSupervisor.h"

#include "NoltaLog.h"

#include <algorithm>

namespace nolta {

std::shared_ptr<TapSupervisor> TapSupervisor::create(const Clock& clock, MainQueue& mainQueue,
                                                     std::shared_ptr<AudioSpectrum> spectrum,
                                                     std::function<bool()> liveActivityActive)
{
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<TapSupervisor>(
        new TapSupervisor(clock, mainQueue, std::move(spectrum), std::move(liveActivityActive)));
}

TapSupervisor::TapSupervisor(const Clock& clock, MainQueue& mainQueue, std::shared_ptr<AudioSpectrum> spectrum,
                             std::function<bool()> liveActivityActive)
    : clock_(clock), mainQueue_(mainQueue), spectrum_(std::move(spectrum)),
      liveActivityActive_(std::move(liveActivityActive))
{
}

void TapSupervisor::update()
{
    if (liveActivityActive_()) {
        if (pendingStop_) {
            pendingStop_->cancel();
            pendingStop_.reset();
        }
        // A tap that failed to start, or ended, while watched is the watchdog's to retry, on its back-off:
        // tracks that change every few seconds must not start it at each change.
        if (!watchdog_) {
            spectrum_->start();
            startWatchdog();
        }
        return;
    }
    // A start in flight becomes a running tap: it is stopped the same way.
    if ((spectrum_->isRunning() || spectrum_->isStarting()) && !pendingStop_) {
        pendingStop_ = mainQueue_.postAfter(stopDelay, weakly(shared_from_this(), [](TapSupervisor& self) {
            if (self.spectrum_->isRunning() || self.spectrum_->isStarting()) {
                self.spectrum_->stop();
            }
            self.pendingStop_.reset();
            if (self.watchdog_) {
                self.watchdog_->invalidate();
                self.watchdog_.reset();
            }
        }));
    }
}

// Both timers go too, since a later tick could start the tap again while the activity is still
// active.
void TapSupervisor::stop()
{
    if (pendingStop_) {
        pendingStop_->cancel();
        pendingStop_.reset();
    }
    if (watchdog_) {
        watchdog_->invalidate();
        watchdog_.reset();
    }
    spectrum_->stop();
}

void TapSupervisor::startWatchdog()
{
    if (watchdog_) {
        return;
    }
    watchdog_ = mainQueue_.scheduleRepeating(watchdogInterval,
                                             weakly(shared_from_this(), [](TapSupervisor& self) { self.check(); }));
}

void TapSupervisor::check()
{
    if (!liveActivityActive_()) {
        return;  // the pending stop ends the watchdog
    }
    if (spectrum_->isStarting()) {
        return;  // its outcome is not known yet: neither healthy nor failed
    }
    const bool running = spectrum_->isRunning();
    if (running) {
        const auto tap = spectrum_->snapshot();
        const double at = now();
        // A new tap has no callback or signal time yet; without the grace it would be rebuilt at
        // once.
        const bool healthy = at - tap.startedAt <= startGrace ||
                             (at - tap.lastCallback <= callbackTimeout && at - tap.lastSignal <= signalTimeout);
        if (healthy) {
            // Healthy may just mean young, so only heard sound resets the back-off.
            if (now() - spectrum_->snapshot().lastSignal < soundRecency) {
                backoff_ = initialBackoff;
            }
            return;
        }
    }
    if (clock_.now() - lastRestart_ <= backoff_) {
        return;  // too soon after the last rebuild
    }
    lastRestart_ = clock_.now();
    // Doubled before the attempt's outcome is known: after a first rebuild at 6 the next must wait
    // more than 12 s, then 24, 48 and 60.
    backoff_ = std::min(2 * backoff_, maximumBackoff);
    NoltaLog::write(running ? "Pegel: kein Ton – Tap wird neu aufgebaut" : "Pegel: Tap läuft nicht – neuer Versuch");
    // start() does nothing on a running tap, so the old one must stop first.
    if (running) {
        spectrum_->stop();
    }
    spectrum_->start();
}

}  // namespace nolta
