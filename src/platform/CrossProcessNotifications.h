#pragma once

#include <functional>
#include <string>

namespace nolta {

// Notifications that any program of the same user may post by name; no payload is read.
class CrossProcessNotifications {
public:
    virtual ~CrossProcessNotifications() = default;
    // `handler` runs on the main thread for every post of `name`, from any sender.
    virtual void observe(const std::string& name, std::function<void()> handler) = 0;
};

}  // namespace nolta
