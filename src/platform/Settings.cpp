/*
 * Reads ask the subclass's store first and the in-memory defaults second, while writes go straight
 * to the store, so this code never saves a default.
 */
#include "platform/Settings.h"

namespace nolta {

namespace {
// The match is exact: "True" or "yes" gives none, so boolValue() falls back to the default,
// whereas value() returns such text as it stands.
std::optional<bool> parseBool(const std::optional<std::string>& text)
{
    if (!text) {
        return std::nullopt;
    }
    if (*text == "true" || *text == "1") {
        return true;
    }
    if (*text == "false" || *text == "0") {
        return false;
    }
    return std::nullopt;
}
}  // namespace

void Settings::setDefaults(const std::map<std::string, std::string>& values)
{
    // Merges into the earlier defaults: a repeated key takes the new value, other keys stay.
    for (const auto& [key, value] : values) {
        defaults_[key] = value;
    }
}

bool Settings::boolValue(const std::string& key) const
{
    if (auto stored = parseBool(storedValue(key))) {
        return *stored;
    }
    auto it = defaults_.find(key);
    return it != defaults_.end() && parseBool(it->second).value_or(false);
}

void Settings::setValue(const std::string& key, bool value)
{
    store(key, value ? "true" : "false");
}

std::string Settings::value(const std::string& key) const
{
    if (auto stored = storedValue(key)) {
        return *stored;
    }
    auto it = defaults_.find(key);
    return it != defaults_.end() ? it->second : std::string();
}

void Settings::setValue(const std::string& key, const std::string& value)
{
    store(key, value);
}

}  // namespace nolta
