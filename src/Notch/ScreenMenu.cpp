#include "Notch/ScreenMenu.h"

#include "Notch/NotchGeometry.h"
#include "platform/Screens.h"

namespace nolta {

std::vector<ScreenMenuEntry> ScreenMenu::entries(const Screens& screens, const std::string& setting)
{
    // An empty setting is the main screen too, as NotchGeometry::chosenScreen reads it.
    const bool main = setting.empty() || setting == NotchGeometry::mainScreen;
    std::vector<ScreenMenuEntry> entries{{mainTitle, NotchGeometry::mainScreen, main}};
    for (const ScreenInfo& screen : screens.screens()) {
        entries.push_back({NotchGeometry::label(screen), screen.name, !main && screen.name == setting});
    }
    return entries;
}

}  // namespace nolta
