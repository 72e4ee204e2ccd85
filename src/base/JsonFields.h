#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

// Typed reads of one field of a decoded JSON object. A field of the wrong type reads as absent, so a
// line never fails as a whole; reading from something that is not an object finds no field at all.
namespace nolta::JsonFields {

// The value if it is a JSON string.
std::optional<std::string_view> text(const nlohmann::json& object, std::string_view key);

// The value if it is a JSON number; the literals true and false count as 1 and 0.
std::optional<double> number(const nlohmann::json& object, std::string_view key);

// True only for the literal true or a number equal to 1; anything else, absence included, is false.
bool flag(const nlohmann::json& object, std::string_view key);

}  // namespace nolta::JsonFields
