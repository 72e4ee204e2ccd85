#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace nolta::JsonReader {

// Containers nested deeper than this make a text unreadable; nothing Nolta reads nests beyond two levels.
inline constexpr int maxDepth = 512;

// Reads one JSON text (RFC 8259: any value at the top, surrounding whitespace allowed, strings valid
// UTF-8 without lone surrogates). None when the text is not exactly one valid JSON value. Integers that
// fit 64 bits keep their integer type; numbers beyond the range of a double make the text unreadable.
// Long strings are scanned a run at a time, so a line carrying a megabyte of base64 reads in about a
// millisecond.
std::optional<nlohmann::json> parse(std::string_view text);

}  // namespace nolta::JsonReader
