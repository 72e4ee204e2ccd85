#pragma once

#include "platform/ImageCodec.h"

namespace nolta {

// Decodes with Qt's image readers. Large pictures are decoded at the reduced size where the format
// allows it (JPEG) and scaled down otherwise; Qt's allocation limit refuses pictures whose full decode
// would need more memory than it allows.
class QtImageCodec final : public ImageCodec {
public:
    ImagePtr decode(std::span<const std::uint8_t> bytes, int maxDimension) const override;
};

}  // namespace nolta
