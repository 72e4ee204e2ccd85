#pragma once

namespace nolta {

// An sRGB colour with opacity, each component in 0...1.
struct Color {
    double red = 1;
    double green = 1;
    double blue = 1;
    double opacity = 1;
    friend bool operator==(const Color&, const Color&) = default;

    static constexpr Color white() { return {1, 1, 1, 1}; }
};

}  // namespace nolta
