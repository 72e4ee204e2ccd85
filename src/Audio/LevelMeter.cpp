/*
 * Holds the rules that lead from a sound snapshot or the clock to bar levels, from levels to whole
 * pixels, and from pixels to the moments worth a repaint. Apart from FramePacer, which remembers
 * its due time, the functions keep no state, so equal arguments give equal pictures.
 */
#include "Audio/LevelMeter.h"

#include <cmath>

namespace nolta::LevelMeter {

std::array<float, 4> idleLevels(Instant at)
{
    const double t = at.absoluteSeconds();
    std::array<float, 4> levels{};
    for (int i = 0; i < 4; ++i) {
        const double frequency = 3.1 + 0.9 * i;
        const double phase = 1.7 * i;
        // The product's magnitude lies between 0 and 1, hence levels from 0.25 to 0.75. At t = 0
        // bar 0 has sin 0 = 0 and stands at 0.25.
        levels[i] = static_cast<float>(std::abs(std::sin(t * frequency + phase) * std::cos(t * 1.3 + phase)) * 0.5 + 0.25);
    }
    return levels;
}

bool showsMeasured(Instant now, const AudioSpectrum::Snapshot& snapshot)
{
    return now.absoluteSeconds() - snapshot.lastSignal < signalRecency;
}

std::array<float, 4> currentLevels(Instant at, Instant now, const AudioSpectrum::Snapshot& snapshot)
{
    if (showsMeasured(now, snapshot)) {
        return snapshot.levels;
    }
    return idleLevels(at);
}

std::array<int, 4> barPixelHeights(const std::array<float, 4>& levels, double barPixels)
{
    std::array<int, 4> heights{};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Level 0.5 with 32 pixels gives 0.59 × 32 = 18.88, rounded to 19.
        heights[i] = static_cast<int>(std::lround(barScale(levels[i]) * barPixels));
    }
    return heights;
}

unsigned changedBars(const std::array<int, 4>& before, const std::array<int, 4>& after)
{
    unsigned changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) {
            changed |= 1u << i;
        }
    }
    return changed;
}

Instant nextIdleChange(Instant from, double barPixels, double interval, double horizon)
{
    const auto now = barPixelHeights(idleLevels(from), barPixels);
    // `interval` must be above 0, or the loop would not advance. With 0 bar pixels no height
    // differs and the horizon is returned.
    for (int k = 1; k * interval < horizon; ++k) {
        if (changedBars(now, barPixelHeights(idleLevels(from + k * interval), barPixels))) {
            return from + k * interval;
        }
    }
    return from + horizon;
}

bool FramePacer::admit(Instant at)
{
    // At 60 per second, with a frame due at 10.000, one at 9.999 passes and moves the due time to
    // 10.0167; a 120 Hz display's next frame, near 10.008, is refused.
    if (at + earliness < due_) {
        return false;
    }
    // On schedule the due time moves by exactly one interval, so early frames cannot add up; after a gap
    // the schedule starts afresh from this frame.
    due_ = at - due_ < interval_ ? due_ + interval_ : at + interval_;
    return true;
}

}  // namespace nolta::LevelMeter
