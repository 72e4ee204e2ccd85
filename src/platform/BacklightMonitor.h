#pragma once

#include <functional>
#include <string>

namespace nolta {

struct BacklightMonitorHandlers {
    // On the monitor's own thread: the screen's brightness (0 to 1) at start, then each change.
    std::function<void(double brightness)> onBrightness;
    // Once, when the computer has no backlight the program can read; no value follows.
    std::function<void(const std::string& reason)> onUnavailable;
};

// Follows the brightness of the built-in screen's backlight.
class BacklightMonitor {
public:
    virtual ~BacklightMonitor() = default;
    virtual void start(BacklightMonitorHandlers handlers) = 0;
    // No handler runs once it returns.
    virtual void stop() = 0;
};

}  // namespace nolta
