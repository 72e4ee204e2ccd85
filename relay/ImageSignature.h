#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace nolta {

// Whether `bytes` begin with the signature of a PNG, JPEG, GIF, WebP or BMP file. The relay and the program's
// cover search take covers by the same rule; a header of its own, so the core shares it without linking the relay.
inline bool beginsLikeImage(std::span<const std::uint8_t> bytes)
{
    const auto startsWith = [&](std::size_t offset, std::string_view signature) {
        return bytes.size() >= offset + signature.size() &&
               std::equal(signature.begin(), signature.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                          [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    };
    return startsWith(0, "\x89PNG\r\n\x1a\n") || startsWith(0, "\xFF\xD8\xFF") || startsWith(0, "GIF87a") ||
           startsWith(0, "GIF89a") || (startsWith(0, "RIFF") && startsWith(8, "WEBP")) || startsWith(0, "BM");
}

}  // namespace nolta
