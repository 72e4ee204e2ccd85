#pragma once

#include "platform/Screens.h"

#include <chrono>
#include <optional>
#include <string>

class QRect;

namespace nolta {

// The screens as Qt reports them. X11 reports no camera housing: the top inset is 0 and there are no
// auxiliary areas, so the virtual notch applies. What the window manager reserves at the top (its work
// area) is the menu bar; without a window manager nothing is reserved. Each call asks Qt anew: a QScreen
// may be gone by the next one.
class QtScreens final : public Screens {
public:
    std::vector<ScreenInfo> screens() const override;
    std::optional<ScreenInfo> mainScreen() const override;

    // An output a compositor names and places itself, at `frame` in Qt's logical coordinates: what the desktop
    // reserves on it is known only to X, as the work area of the X screen in the same place.
    static ScreenInfo output(std::string name, const QRect& frame);
    // Of a compositor's outputs, the one where Qt's primary screen lies, else the first.
    static std::optional<ScreenInfo> mainOf(const std::vector<ScreenInfo>& outputs);

    // One refresh of the primary screen in whole milliseconds, rounded down; a screen that reports less
    // than 24 Hz (or nothing) counts as 60 Hz.
    static std::chrono::milliseconds refreshInterval();
    static std::chrono::milliseconds refreshIntervalFor(std::optional<double> hertz);
};

}  // namespace nolta
