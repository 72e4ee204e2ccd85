#pragma once

#include "base/NotificationBurst.h"

#include <functional>
#include <string>

namespace nolta {

// Notifications that any program of the same user may post by name; no payload is read.
class CrossProcessNotifications {
public:
    virtual ~CrossProcessNotifications() = default;
    // `handler` runs on the main thread for a post of `name`, from any sender; posts that come faster than the
    // main loop takes them are folded as `folding` says.
    virtual void observe(const std::string& name, std::function<void()> handler, NotificationFolding folding = {}) = 0;
};

}  // namespace nolta
