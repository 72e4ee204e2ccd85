#pragma once

#include "base/Geometry.h"

namespace nolta {

class Screens;

// Which screen hosts the notch, and how big the notch is.
struct NotchGeometry {
    Rect screenFrame;
    Size notchSize;
    bool hasNotch = false;

    friend bool operator==(const NotchGeometry&, const NotchGeometry&) = default;

    static constexpr double virtualNotchWidth = 190;
    static constexpr double minimumVirtualNotchHeight = 24;

    // The geometry of the screen that should host the notch.
    static NotchGeometry current(const Screens& screens);
};

}  // namespace nolta
