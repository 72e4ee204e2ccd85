/*
 * Reduces a cover to one tint: averagePixel() sums the channels in blocks and divides once, and
 * accentColor() judges that mean in HSB, where saturation and brightness can be adjusted without
 * touching the hue. Alpha is averaged too but plays no part in the tint.
 */
#include "Music/AccentColor.h"

#include <algorithm>

namespace nolta {

std::optional<std::array<std::uint8_t, 4>> averagePixel(const Image& image)
{
    if (image.width <= 0 || image.height <= 0) {
        return std::nullopt;
    }
    const auto count = static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height);
    // Dividing the buffer size avoids a multiplication by 4 that could overflow.
    if (image.rgba.size() / 4 < count) {
        return std::nullopt;
    }
    // Sums of up to `block` pixels fit 32-bit lanes (block × 255 < 2³²), which the compiler vectorises;
    // the blocks add up in 64 bits.
    constexpr std::size_t block = 1u << 16;
    const std::uint8_t* p = image.rgba.data();
    std::uint64_t total[4] = {0, 0, 0, 0};
    for (std::uint64_t done = 0; done < count;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block, count - done));
        std::uint32_t sum[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < n; ++i) {
            sum[0] += p[4 * i];
            sum[1] += p[4 * i + 1];
            sum[2] += p[4 * i + 2];
            sum[3] += p[4 * i + 3];
        }
        for (int c = 0; c < 4; ++c) {
            total[c] += sum[c];
        }
        p += 4 * n;
        done += n;
    }
    std::array<std::uint8_t, 4> mean{};
    for (int c = 0; c < 4; ++c) {
        // Adding half the count rounds to nearest: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3.
        mean[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((total[c] + count / 2) / count);
    }
    return mean;
}

Color accentColor(const Image& of)
{
    const auto mean = averagePixel(of);
    if (!mean) {
        return Color::white();
    }
    const Color average{(*mean)[0] / 255.0, (*mean)[1] / 255.0, (*mean)[2] / 255.0, 1};
    Hsb hsb = toHsb(average);
    if (hsb.saturation < accentGreySaturation) {
        return greyAccent;
    }
    // A mean of (200, 100, 50) has saturation 0.75 and brightness 0.78; the gain gives 0.94,
    // capped to 0.85, and brightness rises to 0.82.
    hsb.saturation = std::min(hsb.saturation * accentSaturationGain, accentMaximumSaturation);
    hsb.brightness = std::max(hsb.brightness, accentMinimumBrightness);
    return fromHsb(hsb, 1);
}

Color accentColor(const ImagePtr& of)
{
    return of ? accentColor(*of) : Color::white();
}

}  // namespace nolta
