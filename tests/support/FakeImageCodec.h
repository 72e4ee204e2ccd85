#pragma once

#include "platform/ImageCodec.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <string_view>

namespace nolta::testing {

// A decoder that takes any bytes starting with `signature` for a picture (an empty signature takes all).
// Each decode yields a new 1 × 1 image, or always `fixedImage` when one is set, or what `imageAt` gives
// for the size asked for (a picture that a real decoder scales down) when that is set.
class FakeImageCodec final : public ImageCodec {
public:
    std::string_view signature = "\x89PNG";
    ImagePtr fixedImage;
    std::function<ImagePtr(int maxDimension)> imageAt;
    mutable std::atomic<int> decodeCalls{0};
    mutable std::atomic<int> lastMaxDimension{0};

    ImagePtr decode(std::span<const std::uint8_t> bytes, int maxDimension) const override
    {
        ++decodeCalls;
        lastMaxDimension = maxDimension;
        const bool signed_ = bytes.size() >= signature.size() &&
                             std::equal(signature.begin(), signature.end(), bytes.begin(),
                                        [](char s, std::uint8_t b) { return static_cast<std::uint8_t>(s) == b; });
        if (!signed_) {
            return nullptr;
        }
        if (imageAt) {
            return imageAt(maxDimension);
        }
        if (fixedImage) {
            return fixedImage;
        }
        return std::make_shared<const Image>(Image{1, 1, {0, 0, 0, 255}});
    }
};

}  // namespace nolta::testing
