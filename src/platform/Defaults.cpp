/*
 * Answers each read from the persistent store first and from the in-memory registration map
 * second; writes go to the store alone. A subclass supplies that store through storedValue and
 * store.
 */
#include "platform/Defaults.h"

namespace nolta {

namespace {
// Only these four exact spellings count: "True" or "yes" gives none, and boolForKey then falls
// through to the registered value.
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

void Defaults::registerDefaults(const std::map<std::string, std::string>& values)
{
    for (const auto& [key, value] : values) {
        registered_[key] = value;
    }
}

bool Defaults::boolForKey(const std::string& key) const
{
    if (auto stored = parseBool(storedValue(key))) {
        return *stored;
    }
    auto it = registered_.find(key);
    return it != registered_.end() && parseBool(it->second).value_or(false);
}

void Defaults::setBool(const std::string& key, bool value)
{
    store(key, value ? "true" : "false");
}

std::string Defaults::stringForKey(const std::string& key) const
{
    // Any stored text wins here, even an empty one, unlike boolForKey, which passes over text it
    // cannot parse.
    if (auto stored = storedValue(key)) {
        return *stored;
    }
    auto it = registered_.find(key);
    return it != registered_.end() ? it->second : std::string();
}

void Defaults::setString(const std::string& key, const std::string& value)
{
    store(key, value);
}

}  // namespace nolta
