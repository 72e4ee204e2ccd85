/*
 * Chooses between measured levels, the idle pattern and empty bars, and passes the choice on.
 * Nearly every event ends in refresh(), which reads the spectrum's snapshot and then takes one of
 * two ways: show() sets the scales for the scene's bars, or, while painted_ is set,
 * levelsChanged() tells the outside painter to fetch levels() itself. It belongs on the main
 * thread, as the spectrum's watchers do.
 */
#include "Audio/LevelMeterSource.h"

#include <algorithm>
#include <cmath>

namespace nolta {

LevelMeterSource::LevelMeterSource(std::shared_ptr<const AudioSpectrum> spectrum, const Clock* clock, QObject* parent)
    : QObject(parent), spectrum_(std::move(spectrum)), clock_(clock ? *clock : SystemClock::shared()),
      pacer_(LevelMeter::maximumFrameRate)
{
    signalExpiry_.setSingleShot(true);
    // Once the sound stops no new levels may arrive, so this timer is what notices that the last
    // signal has grown too old.
    connect(&signalExpiry_, &QTimer::timeout, this, [this] { refresh(false); });
    if (spectrum_) {
        watch_ = spectrum_->watchLevels([this] { refresh(false); });
    }
    show({});
}

LevelMeterSource::~LevelMeterSource()
{
    if (spectrum_) {
        // The watcher captured a bare `this` and must not outlive it.
        spectrum_->unwatchLevels(watch_);
    }
}

void LevelMeterSource::setPlaying(bool playing)
{
    if (playing == playing_) {
        return;
    }
    playing_ = playing;
    emit playingChanged();
    if (painted_) {
        refresh(false);
        // Emitted in addition to refresh(), which stays silent after a stop and when the idle
        // pattern begins.
        emit levelsChanged();
        return;
    }
    if (playing_) {
        pacer_ = LevelMeter::FramePacer(LevelMeter::maximumFrameRate);
        refresh(true);
    } else {
        // refresh() returns early when nothing plays and would leave the last bars standing, so
        // they are emptied here.
        setNeedsFrames(false);
        show({});
    }
}

void LevelMeterSource::setShown(bool shown)
{
    if (shown == shown_) {
        return;
    }
    shown_ = shown;
    emit shownChanged();
    refresh(true);
}

void LevelMeterSource::frame()
{
    refresh(true);
}

void LevelMeterSource::setPainted(bool painted, double barPixels)
{
    if (spectrum_) {
        // Passed on even if `painted` is unchanged, since the bar height may differ; 0 lifts the
        // filter.
        spectrum_->announceOnlyChangedBars(painted ? barPixels : 0);
    }
    if (painted == painted_) {
        return;
    }
    painted_ = painted;
    if (!painted_) {
        // The view's bars show what was painted last, at once, before its timeline moves them on.
        if (playing_) {
            show(levels(clock_.now()));
        }
        pacer_ = LevelMeter::FramePacer(LevelMeter::maximumFrameRate);
    }
    refresh(false);
}

std::array<float, 4> LevelMeterSource::levels(Instant now) const
{
    if (!playing_) {
        return {};
    }
    return measured_ ? measuredLevels_ : LevelMeter::idleLevels(now);
}

void LevelMeterSource::refresh(bool timelineFrame)
{
    if (!playing_ || !shown_) {
        setNeedsFrames(false);
        return;
    }
    const Instant now = clock_.now();
    const auto snapshot = spectrum_ ? spectrum_->snapshot() : AudioSpectrum::Snapshot{};
    const bool measured = LevelMeter::showsMeasured(now, snapshot);
    const bool wasMeasured = measured_;
    measured_ = measured;
    if (measured) {
        measuredLevels_ = snapshot.levels;
    }
    // Only an idle pattern drawn by the scene needs frames: measured levels arrive through the
    // watcher, and an outside painter keeps its own timer.
    setNeedsFrames(!measured && !painted_);
    if (painted_) {
        // `wasMeasured` announces the change to the idle pattern once.
        if (measured || wasMeasured) {
            emit levelsChanged();
        }
    } else if (measured) {
        show(snapshot.levels);
    }
    if (measured) {
        // A running timer is left alone; when it fires, refresh() starts it again for whatever a
        // newer signal has left. A signal 0.2 s old leaves about 1300 ms.
        if (!signalExpiry_.isActive()) {
            const double left = snapshot.lastSignal + LevelMeter::signalRecency - now.absoluteSeconds();
            signalExpiry_.start(std::max(1, static_cast<int>(std::ceil(left * 1000))));
        }
    } else if (!painted_ && timelineFrame && pacer_.admit(now)) {
        show(LevelMeter::idleLevels(now));
    }
}

void LevelMeterSource::setNeedsFrames(bool needs)
{
    if (needs != needsFrames_) {
        needsFrames_ = needs;
        emit needsFramesChanged();
    }
}

void LevelMeterSource::show(const std::array<float, 4>& levels)
{
    QList<qreal> scales;
    for (const float level : levels) {
        scales.append(LevelMeter::barScale(level));
    }
    // Equal levels give exactly equal scales, so an unchanged picture emits nothing.
    if (scales != barScales_) {
        barScales_ = std::move(scales);
        emit barScalesChanged();
    }
}

}  // namespace nolta
