#pragma once

#include "base/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace nolta {

// One screen as the notch geometry sees it, in global coordinates (y up).
struct ScreenInfo {
    std::string name;  // the output's name as the display system reports it: "eDP-1", "HDMI-A-1", …
    Rect frame;
    Rect visibleFrame;           // the frame minus what the desktop reserves (menu bar, panels, dock)
    double safeAreaTopInset = 0;  // > 0 only for a screen with a camera housing
    std::optional<Rect> auxiliaryTopLeftArea;
    std::optional<Rect> auxiliaryTopRightArea;
};

class Screens {
public:
    virtual ~Screens() = default;
    // In the system's order.
    virtual std::vector<ScreenInfo> screens() const = 0;
    // The screen with the keyboard focus (the primary screen on X11), if any.
    virtual std::optional<ScreenInfo> mainScreen() const = 0;
};

}  // namespace nolta
