#pragma once

#include <string>
#include <vector>

namespace nolta {

class Screens;

// One item of the settings menu's screen submenu: what it says, the value of the screen setting it chooses,
// and whether that is the setting now.
struct ScreenMenuEntry {
    std::string title;
    std::string setting;
    bool checked = false;

    friend bool operator==(const ScreenMenuEntry&, const ScreenMenuEntry&) = default;
};

// The settings menu's screen submenu: the main screen, then each connected output by its name and size.
struct ScreenMenu {
    static constexpr const char* title = "Bildschirm";
    static constexpr const char* mainTitle = "Hauptbildschirm";

    static std::vector<ScreenMenuEntry> entries(const Screens& screens, const std::string& setting);
};

}  // namespace nolta
