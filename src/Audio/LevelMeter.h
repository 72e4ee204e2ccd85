#pragma once

#include "Audio/AudioSpectrum.h"
#include "base/Clock.h"

#include <array>
#include <string_view>

// What the level bars of the live activity show; the views read it, the rules live here.
namespace nolta::LevelMeter {

inline constexpr std::array<std::string_view, 4> labels{"S", "B", "M", "H"};
inline constexpr double signalRecency = 1.5;  // seconds a measured signal keeps the real levels on screen
inline constexpr double maximumFrameRate = 60;  // the meter redraws at most this often while music plays

// Vertical scale of a bar's capsule: an empty level still shows 18 % of the bar, a full one all of it.
constexpr float barScale(float level) { return level * 0.82f + 0.18f; }

// A gentle pattern between 0.25 and 0.75 for music that plays while no sound is measured.
std::array<float, 4> idleLevels(Instant at);

// Whether the snapshot saw a signal less than 1.5 s before `now`: then the bars show its levels.
bool showsMeasured(Instant now, const AudioSpectrum::Snapshot& snapshot);

// The snapshot's levels when it shows measured ones at `now`, else the idle pattern at `at`.
std::array<float, 4> currentLevels(Instant at, Instant now, const AudioSpectrum::Snapshot& snapshot);

// Each bar's height in device pixels, rounded, for a bar `barPixels` high at full scale: a repaint that
// leaves all four as they were would change no pixel worth a frame.
std::array<int, 4> barPixelHeights(const std::array<float, 4>& levels, double barPixels);

// Which of the four bars differ in height between `before` and `after`, one bit each (bar i is bit i).
unsigned changedBars(const std::array<int, 4>& before, const std::array<int, 4>& after);

// The first of the instants `from` + k × `interval` (k ≥ 1) at which the idle pattern's pixel heights differ
// from those at `from`, looking no further than `horizon` seconds ahead (returned then): the idle pattern
// needs a repaint only there.
Instant nextIdleChange(Instant from, double barPixels, double interval, double horizon = 1);

// When a repaint may happen: at once, unless the previous one was less than one interval (1 / `rate`)
// before, then one interval after it.
class RepaintSchedule {
public:
    explicit RepaintSchedule(double rate) : interval_(1 / rate) {}
    Instant dueAt(Instant now) const { return now < last_ + interval_ ? last_ + interval_ : now; }
    void painted(Instant at) { last_ = at; }
    double interval() const { return interval_; }

private:
    double interval_;
    Instant last_ = Instant::distantPast();
};

// Lets through `rate` of a display's frames per second at most: every frame of a display at that rate (whose
// frames come a little early or late), an even share of a faster one's. Each frame's due time is one
// interval after the previous one's; a frame up to 2 ms early still counts, without moving the schedule.
class FramePacer {
public:
    explicit FramePacer(double rate) : interval_(1 / rate) {}
    bool admit(Instant at);

private:
    static constexpr double earliness = 0.002;  // seconds a frame may come before its due time
    double interval_;
    Instant due_ = Instant::distantPast();
};

}  // namespace nolta::LevelMeter
