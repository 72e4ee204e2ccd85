#pragma once

#include <functional>
#include <string>

namespace nolta {

// The computer's battery as a whole: whether it is on the charger and its charge in percent (0 to 100).
struct PowerState {
    bool onCharger = false;
    double percent = 0;
    bool operator==(const PowerState&) const = default;
};

struct PowerMonitorHandlers {
    // On the monitor's own thread: the state at start, then each change.
    std::function<void(PowerState)> onPower;
    // Once, when there is no power service or no battery; no value follows.
    std::function<void(const std::string& reason)> onUnavailable;
};

// Follows the charger and the battery's charge.
class PowerMonitor {
public:
    virtual ~PowerMonitor() = default;
    virtual void start(PowerMonitorHandlers handlers) = 0;
    // No handler runs once it returns.
    virtual void stop() = 0;
};

}  // namespace nolta
