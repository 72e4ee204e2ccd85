#pragma once

#include "base/Color.h"
#include "base/Image.h"

#include <array>
#include <cstdint>
#include <optional>

namespace nolta {

// Below this saturation a cover counts as grey and tints with `greyAccent`.
inline constexpr double accentGreySaturation = 0.12;
inline constexpr Color greyAccent = Color::grey(0.92);
inline constexpr double accentSaturationGain = 1.25;
inline constexpr double accentMaximumSaturation = 0.85;
inline constexpr double accentMinimumBrightness = 0.82;

// The mean of the stored red, green, blue and alpha values over every pixel, rounded to 8 bits each;
// none for an image without pixels (or whose pixel buffer is shorter than its size says).
std::optional<std::array<std::uint8_t, 4>> averagePixel(const Image& image);

// The tint a cover gives the controls: an almost-white grey for greyish covers, otherwise the cover's mean
// hue, more saturated and never dark. White when there is nothing to analyse. Pure; any thread.
Color accentColor(const Image& of);
Color accentColor(const ImagePtr& of);

}  // namespace nolta
