#include "base/AlphaBlur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace nolta;

namespace {

TEST(AlphaBlurTest, SpreadsAPointIntoAGaussianOfTheGivenSigma)
{
    const int n = 81;
    std::vector<float> plane(n * n, 0.0f);
    plane[40 * n + 40] = 1;
    AlphaBlur::gaussian(plane, n, n, 5);

    double total = std::accumulate(plane.begin(), plane.end(), 0.0);
    double varianceX = 0;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            varianceX += plane[y * n + x] * (x - 40) * (x - 40);
        }
    }
    EXPECT_NEAR(total, 1, 1e-5);  // nothing lost while the kernel stays inside
    EXPECT_NEAR(std::sqrt(varianceX / total), 5, 0.1);
    EXPECT_FLOAT_EQ(plane[40 * n + 35], plane[40 * n + 45]);
    EXPECT_FLOAT_EQ(plane[35 * n + 40], plane[40 * n + 35]);
}

TEST(AlphaBlurTest, OutsideThePlaneIsEmpty)
{
    // A full plane darkens at its edges (half the kernel falls outside) and stays full in the middle.
    const int w = 60;
    const int h = 40;
    std::vector<float> plane(w * h, 1.0f);
    AlphaBlur::gaussian(plane, w, h, 3);
    EXPECT_NEAR(plane[20 * w + 30], 1, 1e-5);
    EXPECT_NEAR(plane[20 * w + 0], 0.5 + 0.5 * std::erf(0.5 / (3 * std::sqrt(2.0))), 0.01);
    EXPECT_NEAR(plane[0], plane[20 * w] * plane[30], 0.01);  // the corner loses on both sides

    std::vector<float> untouched(w * h, 0.25f);
    AlphaBlur::gaussian(untouched, w, h, 0);
    EXPECT_EQ(untouched[0], 0.25f);
}

}  // namespace
