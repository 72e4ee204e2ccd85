#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace nolta {

// A decoded picture: RGBA8 pixels, row by row, no padding. Shared and immutable; two images are the same
// image only when they are the same object.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

using ImagePtr = std::shared_ptr<const Image>;

}  // namespace nolta
