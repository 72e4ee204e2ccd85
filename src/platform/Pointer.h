#pragma once

#include "base/Geometry.h"

#include <cstdint>

namespace nolta {

class Pointer {
public:
    virtual ~Pointer() = default;
    // The pointer's location in global coordinates (y up).
    virtual Point location() const = 0;
    // Bit 0: primary button, bit 1: secondary, bit 2: middle.
    virtual std::uint32_t pressedButtons() const = 0;
};

}  // namespace nolta
