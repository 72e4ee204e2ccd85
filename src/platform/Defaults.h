#pragma once

#include <map>
#include <optional>
#include <string>

namespace nolta {

// The user's defaults: a persistent store of text values under keys, and an in-memory registration
// domain that answers for keys that are absent or hold something unreadable.
class Defaults {
public:
    virtual ~Defaults() = default;

    void registerDefaults(const std::map<std::string, std::string>& values);

    // The stored boolean; else the registered one; else false.
    bool boolForKey(const std::string& key) const;
    void setBool(const std::string& key, bool value);

    // The stored text; else the registered one; else "".
    std::string stringForKey(const std::string& key) const;
    void setString(const std::string& key, const std::string& value);

protected:
    // The persistent store; booleans are stored as "true" and "false".
    virtual std::optional<std::string> storedValue(const std::string& key) const = 0;
    virtual void store(const std::string& key, const std::string& value) = 0;

private:
    std::map<std::string, std::string> registered_;
};

}  // namespace nolta
