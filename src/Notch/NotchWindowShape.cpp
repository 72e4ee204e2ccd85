/*
 * Turns the frame and radii last written from QML into one closed path, or none.
 */
#include "Notch/NotchWindowShape.h"

#include "Notch/NotchOutline.h"

namespace nolta {

std::vector<ClosedPath> NotchWindowShape::outline() const
{
    if (width_ <= 0 || height_ <= 0) {
        return {};
    }
    return {NotchOutline::in({x_, 0, width_, height_}, topRadius_, bottomRadius_).path()};
}

}  // namespace nolta
