/*
 * Turns the spectrum's levels into the scales of the bars. setPlaying starts the bars or lays them
 * to rest, frame takes a reading while they play, and both end in show, which stores the scales
 * and signals only when they differ from the last ones.
 */
#include "ui/LevelMeterSource.h"

#include "Audio/LiveActivityMetrics.h"

namespace nolta {

LevelMeterSource::LevelMeterSource(std::shared_ptr<const AudioSpectrum> spectrum, const Clock* clock, QObject* parent)
    : QObject(parent), spectrum_(std::move(spectrum)), clock_(clock ? *clock : SystemClock::shared()),
      pacer_(LiveActivityMetrics::maximumFrameRate)
{
    show({});
}

void LevelMeterSource::setPlaying(bool playing)
{
    if (playing == playing_) {
        return;
    }
    playing_ = playing;
    emit playingChanged();
    if (playing_) {
        // A new pacer carries nothing over from the last run, so its frame times cannot hold back
        // this one's first frame.
        pacer_ = LevelMeter::FramePacer(LiveActivityMetrics::maximumFrameRate);
        frame();
    } else {
        show({});
    }
}

void LevelMeterSource::frame()
{
    if (!playing_) {
        return;
    }
    const Instant now = clock_.now();
    if (!pacer_.admit(now)) {
        return;
    }
    show(LevelMeter::currentLevels(now, now, spectrum_ ? spectrum_->snapshot() : AudioSpectrum::Snapshot{}));
}

void LevelMeterSource::show(const std::array<float, 4>& levels)
{
    QList<qreal> scales;
    for (const float level : levels) {
        scales.append(LevelMeter::barScale(level));
    }
    if (scales != barScales_) {
        barScales_ = std::move(scales);
        emit barScalesChanged();
    }
}

}  // namespace nolta
