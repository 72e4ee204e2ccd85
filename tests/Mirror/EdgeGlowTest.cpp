#include "Mirror/EdgeGlow.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nolta;

namespace {

constexpr Color warmWhite{1.0, 0.96, 0.9, 1.0};

double phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// The share of a line [0, width] blurred by sigma that lands at distance d from the edge.
double line(double d, double width, double sigma) { return phi((width - d) / sigma) - phi(-d / sigma); }

// The same for the corner where two such lines meet: inside the screen and on either line.
double corner(double dx, double dy, double width, double sigma)
{
    const double inside = phi(dx / sigma) * phi(dy / sigma);
    const double beyondBoth = phi((dx - width) / sigma) * phi((dy - width) / sigma);
    return inside - beyondBoth;
}

double glow(double outer, double inner) { return inner + outer * (1 - inner); }

double alphaAt(const Image& image, int x, int y) { return image.rgba[(y * image.width + x) * 4 + 3] / 255.0; }

TEST(EdgeGlowTest, EdgeProfileIsTheTwoBlurredLinesInsideTheScreen)
{
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const Image image = EdgeGlow::render(warmWhite, scale);
        const int border = EdgeGlow::borderPixels(scale);
        ASSERT_EQ(border, static_cast<int>(std::ceil(EdgeGlow::reach * scale)));
        ASSERT_EQ(image.width, 2 * border + 1);
        ASSERT_EQ(image.height, image.width);

        for (double depth : {0.0, 10.0, 30.0, 60.0, 100.0, 140.0}) {
            const int px = static_cast<int>(depth * scale);
            const double d = (px + 0.5) / scale;
            const double expected =
                glow(line(d, EdgeGlow::outerLineWidth, EdgeGlow::outerBlurRadius),
                     line(d, EdgeGlow::innerLineWidth, EdgeGlow::innerBlurRadius));
            // Top edge in the middle column, and the same depth from the other three edges.
            EXPECT_NEAR(alphaAt(image, border, px), expected, 0.01) << depth;
            EXPECT_NEAR(alphaAt(image, border, image.height - 1 - px), expected, 0.01) << depth;
            EXPECT_NEAR(alphaAt(image, px, border), expected, 0.01) << depth;
            EXPECT_NEAR(alphaAt(image, image.width - 1 - px, border), expected, 0.01) << depth;
        }
        // About three quarters at the very edge, because half of each blur falls outside the screen.
        EXPECT_NEAR(alphaAt(image, border, 0), 0.75, 0.03);
        EXPECT_EQ(alphaAt(image, border, border), 0);
    }
}

TEST(EdgeGlowTest, CornersHoldTheMeetingOfBothEdges)
{
    const Image image = EdgeGlow::render(warmWhite, 1);
    for (double depth : {0.0, 20.0, 50.0, 90.0}) {
        const int px = static_cast<int>(depth);
        const double d = px + 0.5;
        const double expected = glow(corner(d, d, EdgeGlow::outerLineWidth, EdgeGlow::outerBlurRadius),
                                     corner(d, d, EdgeGlow::innerLineWidth, EdgeGlow::innerBlurRadius));
        EXPECT_NEAR(alphaAt(image, px, px), expected, 0.01) << depth;
        EXPECT_NEAR(alphaAt(image, image.width - 1 - px, image.height - 1 - px), expected, 0.01) << depth;
    }
}

TEST(EdgeGlowTest, PixelsCarryTheColourAndItsOpacity)
{
    const Image image = EdgeGlow::render(warmWhite, 1);
    const int border = EdgeGlow::borderPixels(1);
    const std::uint8_t* edge = &image.rgba[border * 4];
    EXPECT_EQ(edge[0], 255);
    EXPECT_EQ(edge[1], 245);
    EXPECT_EQ(edge[2], 230);

    const Image faint = EdgeGlow::render({1, 1, 1, 0.5}, 1);
    EXPECT_NEAR(alphaAt(faint, border, 20), alphaAt(image, border, 20) * 0.5, 1.0 / 255);
}

}  // namespace
