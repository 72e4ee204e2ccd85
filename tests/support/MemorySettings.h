#pragma once

#include "platform/Settings.h"

#include <map>

namespace nolta::testing {

// A settings store in memory; `stored` is what a file would hold, shared across "starts" by reusing it.
class MemorySettings final : public Settings {
public:
    std::map<std::string, std::string> stored;
    int writes = 0;

protected:
    std::optional<std::string> storedValue(const std::string& key) const override
    {
        auto it = stored.find(key);
        return it == stored.end() ? std::nullopt : std::optional(it->second);
    }
    void store(const std::string& key, const std::string& value) override
    {
        ++writes;
        stored[key] = value;
    }
};

}  // namespace nolta::testing
