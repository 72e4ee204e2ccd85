#pragma once

#include <string>

namespace nolta {

// What the closed notch shows for a moment when the volume, the brightness or the charger changes.
struct SystemActivity {
    enum class Kind { volume, brightness, power };

    Kind kind = Kind::volume;
    // The volume (1 = 100 %, may go above), the brightness (0 to 1) or the battery's charge (0 to 1).
    double level = 0;
    bool muted = false;     // volume
    bool charging = false;  // power: on the charger

    bool operator==(const SystemActivity&) const = default;

    static SystemActivity volume(double level, bool muted) { return {Kind::volume, level, muted, false}; }
    static SystemActivity brightness(double level) { return {Kind::brightness, level, false, false}; }
    static SystemActivity power(double charge, bool charging) { return {Kind::power, charge, false, charging}; }

    // The level in whole percent, rounded; the volume's may exceed 100.
    int percent() const;
    // How much of the bar is filled (0 to 1): a volume above 100 % fills it all.
    double barFill() const;
    // A volume above 100 %: the full bar takes the tint.
    bool overdriven() const;
    // The speaker's waves: none at 0, one up to a third, two up to two thirds, three above.
    int speakerWaves() const;
    // The left symbol's name: "speaker.slash.fill" (muted), "speaker.wave.N.fill" (N = 0 … 3),
    // "sun.max.fill", "battery" (its fill and bolt are drawn by the view).
    std::string symbolName() const;
    // "Lautstärke 40 %", "Ton aus", "Helligkeit 70 %", "Lädt, 64 %", "Akku, 64 %".
    std::string accessibleName() const;
};

}  // namespace nolta
