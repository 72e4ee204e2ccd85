/*
 * Computes what the scrub bar shows and where a drag leads, from plain numbers and without keeping
 * state. The frame method picks the dragged or the played position and derives the fill and both
 * labels from it. It scales a drag by the duration just as seekTarget does, so the previewed time
 * is the one sought while the duration stays the same.
 */
#include "Music/ScrubBar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace nolta {

std::string ScrubBar::format(double seconds)
{
    // About 31 million years: far beyond any track, well inside a 64-bit integer.
    constexpr double longest = 1e15;
    // Clamping alone would let NaN through to the integer cast, which is undefined for it.
    const double bounded = std::isfinite(seconds) ? std::clamp(seconds, 0.0, longest) : 0.0;
    const auto s = static_cast<std::int64_t>(std::floor(bounded));
    const auto m = static_cast<long long>(s % 3600 / 60);
    const auto r = static_cast<long long>(s % 60);
    char text[32];
    if (s < 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld", m, r);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600), m, r);
    }
    return text;
}

double ScrubBar::dragFraction(double x, double width)
{
    // Written as negations so that NaN gives 0 too.
    if (!(width > 0) || !(x > 0)) {
        return 0;
    }
    return std::min(x / width, 1.0);
}

double ScrubBar::seekTarget(double latestDuration, double dragFraction)
{
    return latestDuration * dragFraction;
}

double ScrubBar::fillWidth(double fraction, double barHeight, double width)
{
    return std::max(barHeight, fraction * width);
}

ScrubBarFrame ScrubBar::frame(double duration, double playbackElapsed, std::optional<double> dragFraction,
                              bool hovering, double width)
{
    ScrubBarFrame f;
    const bool active = hovering || dragFraction.has_value();
    f.elapsed = dragFraction ? duration * *dragFraction : playbackElapsed;
    f.fraction = duration > 0 ? f.elapsed / duration : 0;
    f.barHeight = active ? activeBarHeight : idleBarHeight;
    f.fillWidth = fillWidth(f.fraction, f.barHeight, width);
    f.elapsedText = format(f.elapsed);
    // Both labels round down: 62.5 of 200 seconds shows 1:02 and -2:17, one second short of the
    // total.
    f.remainingText = "-" + format(std::max(duration - f.elapsed, 0.0));
    f.enabled = acceptsDrag(duration);
    f.opacity = f.enabled ? 1.0 : disabledOpacity;
    return f;
}

}  // namespace nolta
