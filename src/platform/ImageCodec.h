#pragma once

#include "base/Image.h"

#include <cstdint>
#include <span>

namespace nolta {

// Decodes encoded pictures (PNG, JPEG, …). Safe to call from any thread.
class ImageCodec {
public:
    virtual ~ImageCodec() = default;
    // The picture as RGBA8, scaled down (keeping its aspect) so that neither side exceeds `maxDimension`;
    // none when the bytes hold no readable picture or one too large to decode safely.
    virtual ImagePtr decode(std::span<const std::uint8_t> bytes, int maxDimension) const = 0;
};

}  // namespace nolta
