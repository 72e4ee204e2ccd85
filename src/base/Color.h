/*
 * Holds colours as RGB with opacity and converts them to and from hue, saturation and brightness.
 * Hsb carries no opacity, so a round trip must pass it to fromHsb separately.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace nolta {

// An sRGB colour with opacity, each component in 0...1.
struct Color {
    double red = 1;
    double green = 1;
    double blue = 1;
    double opacity = 1;
    friend bool operator==(const Color&, const Color&) = default;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color grey(double whiteLevel, double opacity = 1)
    {
        return {whiteLevel, whiteLevel, whiteLevel, opacity};
    }
};

// Hue, saturation and brightness (the HSV model), each in 0...1; hue 0 is red.
struct Hsb {
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
};

inline Hsb toHsb(const Color& c)
{
    const double max = std::max({c.red, c.green, c.blue});
    const double min = std::min({c.red, c.green, c.blue});
    const double delta = max - min;
    Hsb hsb;
    hsb.brightness = max;
    // Black would divide by zero, so its saturation is 0; greys skip the block below and keep hue
    // 0.
    hsb.saturation = max > 0 ? delta / max : 0;
    if (delta > 0) {
        double sixths;
        if (max == c.red) {
            // Negative between magenta and red: (1, 0, 0.5) gives -0.5, hue -0.083, which is
            // wrapped to 0.917 below.
            sixths = (c.green - c.blue) / delta;
        } else if (max == c.green) {
            sixths = (c.blue - c.red) / delta + 2;
        } else {
            sixths = (c.red - c.green) / delta + 4;
        }
        hsb.hue = sixths / 6;
        if (hsb.hue < 0) {
            hsb.hue += 1;
        }
    }
    return hsb;
}

inline Color fromHsb(const Hsb& hsb, double opacity = 1)
{
    // Whole turns drop out: hue 1.25 and hue -0.75 both act as 0.25.
    const double h = (hsb.hue - std::floor(hsb.hue)) * 6;  // 0 ≤ h < 6
    const double v = hsb.brightness;
    const double s = hsb.saturation;
    // A hue a hair below 0 can round to h = 6; sector 5 with f = 1 then still gives the colour of
    // hue 0.
    const int sector = std::min(static_cast<int>(h), 5);
    const double f = h - sector;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return {v, t, p, opacity};
    case 1: return {q, v, p, opacity};
    case 2: return {p, v, t, opacity};
    case 3: return {p, q, v, opacity};
    case 4: return {t, p, v, opacity};
    default: return {v, p, q, opacity};
    }
}

}  // namespace nolta
