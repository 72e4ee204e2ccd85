#pragma once

#include "base/Geometry.h"
#include "platform/Screens.h"

#include <optional>
#include <string>

namespace nolta {

// Which screen hosts the notch, and how big the notch is.
struct NotchGeometry {
    Rect screenFrame;
    Size notchSize;
    bool hasNotch = false;

    friend bool operator==(const NotchGeometry&, const NotchGeometry&) = default;

    static constexpr double virtualNotchWidth = 190;
    static constexpr double minimumVirtualNotchHeight = 24;

    // The value of the screen setting that leaves the choice to the system: the screen with a camera
    // housing, else the main screen.
    static constexpr const char* mainScreen = "main";

    // The screen that should host the notch: the one the setting names while it is connected, else the
    // system's choice. None without any screen.
    static std::optional<ScreenInfo> chosenScreen(const Screens& screens, const std::string& setting = mainScreen);
    // The notch on `screen`.
    static NotchGeometry on(const ScreenInfo& screen);
    // The geometry of the screen that should host the notch; empty without any screen.
    static NotchGeometry current(const Screens& screens, const std::string& setting = mainScreen);

    // A screen as the settings menu and the log name it: "HDMI-A-1 (1920 × 1080)".
    static std::string label(const ScreenInfo& screen);
};

}  // namespace nolta
