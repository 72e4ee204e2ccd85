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
        levels[i] = static_cast<float>(std::abs(std::sin(t * frequency + phase) * std::cos(t * 1.3 + phase)) * 0.5 + 0.25);
    }
    return levels;
}

std::array<float, 4> currentLevels(Instant at, Instant now, const AudioSpectrum::Snapshot& snapshot)
{
    if (now.absoluteSeconds() - snapshot.lastSignal < signalRecency) {
        return snapshot.levels;
    }
    return idleLevels(at);
}

}  // namespace nolta::LevelMeter
