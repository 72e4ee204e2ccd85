/*
 * Blurs in place with two one-dimensional passes over the same kernel, which together equal one
 * two-dimensional Gaussian. Each pass reads plane, writes out and swaps them, so the result ends
 * in plane.
 */
#include "base/AlphaBlur.h"

#include <algorithm>
#include <cmath>

namespace nolta {

void AlphaBlur::gaussian(std::vector<float>& plane, int width, int height, double sigma)
{
    // Written as a negation so that a NaN sigma is refused too; the plane then stays as it was.
    if (!(sigma > 0) || width <= 0 || height <= 0 || plane.size() < static_cast<std::size_t>(width) * height) {
        return;
    }
    // Three sigmas each way: sigma 1.5 gives radius 5 and 11 weights.
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<float> kernel(2 * radius + 1);
    float sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        kernel[k + radius] = static_cast<float>(std::exp(-(k * k) / (2 * sigma * sigma)));
        sum += kernel[k + radius];
    }
    // With weights summing to 1, an even area farther than radius from the edges keeps its value.
    for (float& weight : kernel) {
        weight /= sum;
    }
    std::vector<float> out(plane.size());
    // Rows, then columns; samples beyond the plane are zero.
    auto pass = [&](int lines, int length, int stride, int step) {
        for (int line = 0; line < lines; ++line) {
            const float* in = plane.data() + line * stride;
            float* result = out.data() + line * stride;
            for (int i = 0; i < length; ++i) {
                float value = 0;
                const int first = std::max(-radius, -i);
                const int last = std::min(radius, length - 1 - i);
                for (int k = first; k <= last; ++k) {
                    value += kernel[k + radius] * in[(i + k) * step];
                }
                result[i * step] = value;
            }
        }
        plane.swap(out);
    };
    pass(height, width, width, 1);
    pass(width, height, 1, width);
}

}  // namespace nolta
