#pragma once

#include <vector>

namespace nolta {

// A Gaussian blur of a coverage plane (values 0…1, row by row) into transparency: what lies outside the
// plane counts as empty.
struct AlphaBlur {
    static void gaussian(std::vector<float>& plane, int width, int height, double sigma);
};

}  // namespace nolta
