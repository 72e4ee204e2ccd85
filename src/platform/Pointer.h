#pragma once

#include "base/Geometry.h"

#include <cstdint>
#include <optional>

namespace nolta {

class Pointer {
public:
    virtual ~Pointer() = default;
    // The pointer's location in global coordinates (y up); none while the pointer is over something the
    // display system does not see (a window of another display system, under XWayland a Wayland window),
    // which lies outside every window of Nolta's.
    virtual std::optional<Point> location() const = 0;
    // Bit 0: primary button, bit 1: secondary, bit 2: middle.
    virtual std::uint32_t pressedButtons() const = 0;
};

}  // namespace nolta
