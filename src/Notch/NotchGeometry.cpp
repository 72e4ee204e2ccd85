/*
 * Chooses the screen for the notch and measures it: the first with a top safe-area inset, else the
 * main one, else the first listed.
 */
#include "Notch/NotchGeometry.h"

#include "platform/Screens.h"

#include <algorithm>

namespace nolta {

NotchGeometry NotchGeometry::current(const Screens& screens)
{
    const auto list = screens.screens();
    std::optional<ScreenInfo> chosen;
    for (const auto& screen : list) {
        if (screen.safeAreaTopInset > 0) {
            chosen = screen;
            break;
        }
    }
    if (!chosen) {
        chosen = screens.mainScreen();
    }
    if (!chosen && !list.empty()) {
        chosen = list.front();
    }
    if (!chosen) {
        return {};  // no screen at all: an empty geometry rather than a crash
    }

    NotchGeometry geometry;
    geometry.screenFrame = chosen->frame;
    const double top = chosen->safeAreaTopInset;
    if (top > 0 && chosen->auxiliaryTopLeftArea && chosen->auxiliaryTopRightArea) {
        // The notch is what the areas beside it leave: 1512 − 660 − 660 = 192 wide. An inset
        // without both areas falls through to the virtual size.
        geometry.notchSize = {chosen->frame.width() - chosen->auxiliaryTopLeftArea->width()
                                  - chosen->auxiliaryTopRightArea->width(),
                              top};
        geometry.hasNotch = true;
    } else {
        // With y pointing up, the gap above the visible frame is the menu bar: 900 − 870 = 30 is
        // kept, 20 becomes 24.
        const double menuBar = chosen->frame.maxY() - chosen->visibleFrame.maxY();
        geometry.notchSize = {virtualNotchWidth, std::max(minimumVirtualNotchHeight, menuBar)};
        geometry.hasNotch = false;
    }
    return geometry;
}

}  // namespace nolta
