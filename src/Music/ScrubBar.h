#pragma once

#include <optional>
#include <string>

namespace nolta {

// What one redraw of the scrub bar shows.
struct ScrubBarFrame {
    double elapsed = 0;        // seconds the bar and the left label stand for
    double fraction = 0;       // elapsed / duration, 0 without a duration
    double barHeight = 0;      // points
    double fillWidth = 0;      // points, never narrower than the bar is tall
    std::string elapsedText;   // "1:02"
    std::string remainingText; // "-2:05"
    bool enabled = false;      // only a bar with a duration accepts a drag
    double opacity = 1;
};

// The scrub bar's arithmetic; the view draws what `frame` says and seeks where `seekTarget` says.
struct ScrubBar {
    static constexpr double barAreaHeight = 14;  // the whole rectangle accepts the pointer
    static constexpr double activeBarHeight = 7;
    static constexpr double idleBarHeight = 4;
    static constexpr double rowSpacing = 5;      // bar area to time row
    static constexpr double disabledOpacity = 0.35;
    static constexpr double timelineInterval = 0.25;  // seconds between redraws while shown

    // "m:ss" below an hour, "h:mm:ss" from there; a negative or non-finite input reads as 0.
    static std::string format(double seconds);

    // The pointer's x in the bar area as a fraction of its width, limited to 0…1.
    static double dragFraction(double x, double width);

    // Where a drag that ended at `dragFraction` seeks to, with the duration of the latest redraw.
    static double seekTarget(double latestDuration, double dragFraction);

    // Only a track with a length can be scrubbed; a bar without one is drawn faded.
    static bool acceptsDrag(double duration) { return duration > 0; }

    // The fill: from the leading edge to the position, never narrower than the bar is tall (a dot at 0).
    static double fillWidth(double fraction, double barHeight, double width);

    // One redraw: `playbackElapsed` is the model's position at the redraw's instant; a drag in progress
    // overrides it. Active (hovered or dragged) bars are thicker.
    static ScrubBarFrame frame(double duration, double playbackElapsed, std::optional<double> dragFraction,
                               bool hovering, double width);
};

}  // namespace nolta
