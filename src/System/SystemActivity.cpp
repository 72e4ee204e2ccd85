/*
 * Derives from one activity's kind, level and flags what is shown of it: percent, bar fill, symbol
 * name and German accessible text. The waves, the overdriven state and the text go by the rounded
 * percent, the bar by the exact level.
 */
#include "System/SystemActivity.h"

#include <algorithm>
#include <cmath>

namespace nolta {

int SystemActivity::percent() const
{
    return static_cast<int>(std::lround(std::max(0.0, level) * 100));
}

double SystemActivity::barFill() const
{
    if (kind == Kind::volume && muted) {
        return 0;
    }
    return std::clamp(level, 0.0, 1.0);
}

bool SystemActivity::overdriven() const
{
    // Judged after rounding: 1.004 is still 100 % and not overdriven, 1.006 is 101 % and is.
    return kind == Kind::volume && !muted && percent() > 100;
}

int SystemActivity::speakerWaves() const
{
    const int p = percent();
    if (p <= 0) {
        return 0;
    }
    // 0.334 rounds to 33 and gives one wave, 0.336 to 34 and gives two.
    return p <= 33 ? 1 : p <= 66 ? 2 : 3;
}

std::string SystemActivity::symbolName() const
{
    switch (kind) {
    case Kind::volume:
        return muted ? "speaker.slash.fill" : "speaker.wave." + std::to_string(speakerWaves()) + ".fill";
    case Kind::brightness:
        return "sun.max.fill";
    case Kind::power:
        return "battery";
    }
    return {};
}

std::string SystemActivity::accessibleName() const
{
    const std::string amount = std::to_string(percent()) + " %";
    switch (kind) {
    case Kind::volume:
        return muted ? "Ton aus" : "Lautstärke " + amount;
    case Kind::brightness:
        return "Helligkeit " + amount;
    case Kind::power:
        return (charging ? "Lädt, " : "Akku, ") + amount;
    }
    return {};
}

}  // namespace nolta
