#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace nolta::JsonReader {

// Containers nested deeper than this make a text unreadable; nothing Nolta reads nests beyond two levels.
inline constexpr int maxDepth = 512;

// Reads one JSON text (RFC 8259): one value of any kind, surrounded by whitespace at most, a leading
// UTF-8 byte-order mark allowed, strings valid UTF-8 without lone surrogates. None when the text is not
// exactly that. Integers that fit 64 bits keep their integer type; numbers too large for a double make
// the text unreadable, numbers too small for one read as zero. Strings are scanned a run at a time, so
// a line carrying a megabyte of base64 reads in about a millisecond.
std::optional<nlohmann::json> parse(std::string_view text);

}  // namespace nolta::JsonReader
