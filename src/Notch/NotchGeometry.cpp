/*
 * Picks the screen that hosts the notch and works out the notch's size there. chosenScreen() falls
 * back from the named screen to one with a top inset, then to the main one and the first listed;
 * on() measures the result, and current() joins the two. Nothing is cached, so each call goes by
 * the screens as listed at that moment.
 */
#include "Notch/NotchGeometry.h"

#include "platform/Screens.h"

#include <algorithm>
#include <cmath>

namespace nolta {

std::optional<ScreenInfo> NotchGeometry::chosenScreen(const Screens& screens, const std::string& setting)
{
    const auto list = screens.screens();
    if (!setting.empty() && setting != mainScreen) {
        const auto named = std::find_if(list.begin(), list.end(),
                                        [&setting](const ScreenInfo& screen) { return screen.name == setting; });
        if (named != list.end()) {
            return *named;
        }
    }
    const auto notched = std::find_if(list.begin(), list.end(),
                                      [](const ScreenInfo& screen) { return screen.safeAreaTopInset > 0; });
    if (notched != list.end()) {
        return *notched;
    }
    if (auto main = screens.mainScreen()) {
        return main;
    }
    if (!list.empty()) {
        return list.front();
    }
    return std::nullopt;
}

NotchGeometry NotchGeometry::on(const ScreenInfo& screen)
{
    NotchGeometry geometry;
    geometry.screenFrame = screen.frame;
    const double top = screen.safeAreaTopInset;
    // Both auxiliary areas are needed, as the notch is what they leave of the width: 1512 less 660
    // and 662 gives 190.
    if (top > 0 && screen.auxiliaryTopLeftArea && screen.auxiliaryTopRightArea) {
        geometry.notchSize = {screen.frame.width() - screen.auxiliaryTopLeftArea->width()
                                  - screen.auxiliaryTopRightArea->width(),
                              top};
        geometry.hasNotch = true;
    } else {
        // The strip between the frame's maxY edge and the visible area: 1080 against 1050 gives a
        // height of 30, while no strip gives 0 and so the minimum of 24.
        const double menuBar = screen.frame.maxY() - screen.visibleFrame.maxY();
        geometry.notchSize = {virtualNotchWidth, std::max(minimumVirtualNotchHeight, menuBar)};
        geometry.hasNotch = false;
    }
    return geometry;
}

NotchGeometry NotchGeometry::current(const Screens& screens, const std::string& setting)
{
    const auto chosen = chosenScreen(screens, setting);
    return chosen ? on(*chosen) : NotchGeometry{};  // no screen at all: an empty geometry rather than a crash
}

std::string NotchGeometry::label(const ScreenInfo& screen)
{
    const auto points = [](double length) { return std::to_string(std::lround(length)); };
    return screen.name + " (" + points(screen.frame.width()) + " × " + points(screen.frame.height()) + ")";
}

}  // namespace nolta
