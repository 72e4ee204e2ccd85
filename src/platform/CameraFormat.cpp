/*
 * Ranks each format of positive width and height as a tuple, compared field by field from the
 * left, and returns the index of the highest in one pass.
 */
#include "platform/CameraFormat.h"

#include <tuple>

namespace nolta {

namespace {

auto rank(const CameraFormat& f)
{
    const bool fits = f.width <= cameraMaxWidth && f.height <= cameraMaxHeight;
    // Widened before multiplying so a huge size cannot overflow int. 1280 × 720 ranks as 921600,
    // 1920 × 1080 as -2073600.
    const long long area = static_cast<long long>(f.width) * f.height;
    // Beyond the bound the smaller picture is the better one.
    return std::make_tuple(fits, f.maxFrameRate >= cameraSmoothFrameRate, fits ? area : -area, f.cheapToShow,
                           f.maxFrameRate);
}

}  // namespace

std::optional<std::size_t> chooseCameraFormat(std::span<const CameraFormat> formats)
{
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (formats[i].width <= 0 || formats[i].height <= 0) {
            continue;
        }
        // Strictly less, so the earliest of equal formats stays.
        if (!best || rank(formats[*best]) < rank(formats[i])) {
            best = i;
        }
    }
    return best;
}

}  // namespace nolta
