#pragma once

#include <functional>
#include <string>

namespace nolta {

// The default output's volume, 1 being 100 %; it may go above.
struct OutputVolume {
    double level = 0;
    bool muted = false;
    bool operator==(const OutputVolume&) const = default;
};

struct VolumeMonitorHandlers {
    // On the monitor's own thread: the value found at start, and again once a server that went away is back.
    std::function<void(OutputVolume)> onStart;
    // On the monitor's own thread: each change after it (a new default output included).
    std::function<void(OutputVolume)> onVolume;
    // Once, when there is no audio server or it went away; no value follows.
    std::function<void(const std::string& reason)> onUnavailable;
};

// Follows the volume and mute of the audio server's default output.
class VolumeMonitor {
public:
    virtual ~VolumeMonitor() = default;
    virtual void start(VolumeMonitorHandlers handlers) = 0;
    // No handler runs once it returns.
    virtual void stop() = 0;
};

}  // namespace nolta
