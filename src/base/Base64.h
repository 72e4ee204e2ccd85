#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nolta::Base64 {

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string encode(std::span<const std::uint8_t> bytes);

// Strict decoding: the length must be a multiple of four, padding may only end the text, and any other
// character outside the alphabet (whitespace and line breaks included) makes the whole text invalid.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace nolta::Base64
