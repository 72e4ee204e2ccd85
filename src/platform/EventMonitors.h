#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace nolta {

// The mouse event kinds the notch reacts to, with the platform codes they carry.
enum class MouseEventKind : int {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    MouseMoved = 5,
    LeftMouseDragged = 6,
};

using MonitorToken = std::uint64_t;

// Global monitors see events sent to other programs; local monitors see events sent to Nolta's own
// windows and never consume them. Handlers run on the main thread.
class EventMonitors {
public:
    virtual ~EventMonitors() = default;
    using Handler = std::function<void(MouseEventKind)>;
    // Empty when the platform refuses the monitor.
    virtual std::optional<MonitorToken> addGlobalMonitor(Handler handler) = 0;
    virtual std::optional<MonitorToken> addLocalMonitor(Handler handler) = 0;
    virtual void removeMonitor(MonitorToken token) = 0;
};

}  // namespace nolta
