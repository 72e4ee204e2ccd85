#include "Mirror/EdgeGlow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nolta {

namespace {

std::vector<double> gaussianKernel(double sigma, int radius)
{
    std::vector<double> kernel(2 * radius + 1);
    double sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        kernel[k + radius] = std::exp(-(k * k) / (2 * sigma * sigma));
        sum += kernel[k + radius];
    }
    for (double& weight : kernel) {
        weight /= sum;
    }
    return kernel;
}

// One corner of the glow of a line of `lineWidth` pixels along the two edges meeting at (0, 0), blurred by
// `sigma` pixels, on an n × n quadrant; outside the screen is transparent. The two lines cover a pixel with
// cx + cy − cx·cy, where cx and cy are each line's coverage, and every term of that is separable: the 2-D
// blur is a product of 1-D blurs.
std::vector<double> blurredCorner(int n, double lineWidth, double sigma)
{
    const int radius = static_cast<int>(std::ceil(3.5 * sigma));
    const auto kernel = gaussianKernel(sigma, radius);
    std::vector<double> line(n);    // the blurred coverage of one line, by distance from its edge
    std::vector<double> screen(n);  // the blurred inside of the screen (what is left after the cut at 0)
    for (int i = 0; i < n; ++i) {
        for (int k = -radius; k <= radius; ++k) {
            const int j = i + k;
            if (j >= 0) {
                line[i] += kernel[k + radius] * std::clamp(lineWidth - j, 0.0, 1.0);
                screen[i] += kernel[k + radius];
            }
        }
    }
    std::vector<double> plane(static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            plane[y * n + x] = line[x] * screen[y] + line[y] * screen[x] - line[x] * line[y];
        }
    }
    return plane;
}

}  // namespace

int EdgeGlow::borderPixels(double scale)
{
    return static_cast<int>(std::ceil(reach * std::max(scale, 0.25)));
}

Image EdgeGlow::render(Color color, double scale)
{
    scale = std::max(scale, 0.25);
    const int border = borderPixels(scale);
    const int n = border + 1;
    const auto outer = blurredCorner(n, outerLineWidth * scale, outerBlurRadius * scale);
    const auto inner = blurredCorner(n, innerLineWidth * scale, innerBlurRadius * scale);

    auto channel = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const std::uint8_t red = channel(color.red);
    const std::uint8_t green = channel(color.green);
    const std::uint8_t blue = channel(color.blue);

    Image image;
    image.width = image.height = 2 * border + 1;
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y) {
        const int qy = std::min(y, image.height - 1 - y);
        for (int x = 0; x < image.width; ++x) {
            const int qx = std::min(x, image.width - 1 - x);
            const double a = inner[qy * n + qx];
            const double b = outer[qy * n + qx];
            std::uint8_t* pixel = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            pixel[0] = red;
            pixel[1] = green;
            pixel[2] = blue;
            pixel[3] = channel((a + b * (1 - a)) * color.opacity);
        }
    }
    return image;
}

}  // namespace nolta
