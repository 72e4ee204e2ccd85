#pragma once

#include <map>
#include <optional>
#include <string>

namespace nolta {

// The user's settings: a persistent store of text values under keys, and defaults in memory that answer for
// keys that are absent or hold something unreadable.
class Settings {
public:
    virtual ~Settings() = default;

    void setDefaults(const std::map<std::string, std::string>& values);

    // The stored boolean; else the default; else false.
    bool boolValue(const std::string& key) const;
    void setValue(const std::string& key, bool value);

    // The stored text; else the default; else "".
    std::string value(const std::string& key) const;
    void setValue(const std::string& key, const std::string& value);
    // Text, not a boolean: a literal would otherwise convert to bool.
    void setValue(const std::string& key, const char* value) { setValue(key, std::string(value)); }

protected:
    // The persistent store; booleans are stored as "true" and "false".
    virtual std::optional<std::string> storedValue(const std::string& key) const = 0;
    virtual void store(const std::string& key, const std::string& value) = 0;

private:
    std::map<std::string, std::string> defaults_;
};

}  // namespace nolta
