/*
 * Passes calls from QML straight to ScrubBar's arithmetic and keeps no state between them.
 */
#include "Music/ScrubBarLogic.h"

#include "Music/ScrubBar.h"

namespace nolta {

QVariantMap ScrubBarLogic::frame(double duration, double playbackElapsed, double dragFraction, bool hovering,
                                 double width) const
{
    // QML sends a plain number, so its sign says whether a drag exists: -1 becomes nullopt, while
    // 0 is a real drag at fraction 0. NaN fails the comparison and counts as no drag too.
    const ScrubBarFrame f = ScrubBar::frame(
        duration, playbackElapsed, dragFraction >= 0 ? std::optional(dragFraction) : std::nullopt, hovering, width);
    // QML looks these keys up by name, so renaming one compiles cleanly but leaves its binding
    // undefined. The duration goes back exactly as it came in.
    return {
        {QStringLiteral("elapsed"), f.elapsed},
        {QStringLiteral("fraction"), f.fraction},
        {QStringLiteral("barHeight"), f.barHeight},
        {QStringLiteral("fillWidth"), f.fillWidth},
        {QStringLiteral("elapsedText"), QString::fromStdString(f.elapsedText)},
        {QStringLiteral("remainingText"), QString::fromStdString(f.remainingText)},
        {QStringLiteral("enabled"), f.enabled},
        {QStringLiteral("opacity"), f.opacity},
        {QStringLiteral("duration"), duration},
    };
}

bool ScrubBarLogic::acceptsDrag(double duration) const
{
    return ScrubBar::acceptsDrag(duration);
}

double ScrubBarLogic::fillWidth(double fraction, double barHeight, double width) const
{
    return ScrubBar::fillWidth(fraction, barHeight, width);
}

double ScrubBarLogic::dragFraction(double x, double width) const
{
    return ScrubBar::dragFraction(x, width);
}

double ScrubBarLogic::seekTarget(double latestDuration, double dragFraction) const
{
    return ScrubBar::seekTarget(latestDuration, dragFraction);
}

}  // namespace nolta
