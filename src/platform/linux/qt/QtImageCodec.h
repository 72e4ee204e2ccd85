#pragma once

#include "platform/ImageCodec.h"

class QImage;
class QImageReader;

namespace nolta {

// Decodes with Qt's image readers. Large pictures are decoded at the reduced size where the format
// allows it (JPEG) and scaled down otherwise; Qt's allocation limit refuses pictures whose full decode
// would need more memory than it allows.
class QtImageCodec final : public ImageCodec {
public:
    // A picture whose header claims more pixels is refused before any decoding: even a scaled read passes
    // over every stored row (a 32767 × 32767 PNG of 4 MB takes seconds), and no cover is that large.
    static constexpr long long maximumStoredPixels = 8000LL * 8000;

    ImagePtr decode(std::span<const std::uint8_t> bytes, int maxDimension) const override;

    // The reader's picture at most `maxDimension` square, keeping its aspect; a null image when it holds
    // none. Whatever Qt format it is stored in (palette, grey, 16 bits), it comes out as 8-bit RGBA.
    static QImage readFitting(QImageReader& reader, int maxDimension);
    static ImagePtr toImage(const QImage& image);
};

}  // namespace nolta
