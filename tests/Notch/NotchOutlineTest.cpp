#include "Notch/NotchOutline.h"

#include <gtest/gtest.h>

using namespace nolta;

namespace {

using S = NotchOutline::Segment;

TEST(NotchOutlineTest, RadiiFitTheRectangle)
{
    const struct {
        double width, height, topRadius, bottomRadius;
        double t, b;
    } cases[] = {
        {804, 182, 12, 32, 12, 32},  // open
        {202, 32, 6, 10, 6, 10},     // closed
        {20, 32, 12, 32, 5, 5},      // narrow: the flare takes a quarter, the corner half of the rest
        {300, 10, 6, 32, 6, 4},      // shallow: the corner takes what the flare leaves
        {300, 4, 6, 32, 6, 0},       // shallower than the flare: no corner at all
        {0, 0, 12, 32, 0, 0},
    };
    for (const auto& c : cases) {
        const auto o = NotchOutline::in({0, 0, c.width, c.height}, c.topRadius, c.bottomRadius);
        EXPECT_DOUBLE_EQ(o.topInset, c.t) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(o.cornerRadius, c.b) << c.width << "x" << c.height;
    }
}

TEST(NotchOutlineTest, FollowsTheFlaresTheBodyAndTheCorners)
{
    // Open sheet at x = 40 in the window: t = 12, b = 32.
    const auto o = NotchOutline::in({40, 0, 804, 182}, 12, 32);
    EXPECT_EQ(o.start, (Point{40, 0}));
    const std::vector<S> expected = {
        {S::Quad, {52, 0}, {}, {52, 12}},
        {S::Line, {}, {}, {52, 150}},
        {S::Cubic, {52, 182 - 0.38 * 32}, {52 + 0.38 * 32, 182}, {84, 182}},
        {S::Line, {}, {}, {844 - 12 - 32, 182}},
        {S::Cubic, {844 - 12 - 0.38 * 32, 182}, {832, 182 - 0.38 * 32}, {832, 150}},
        {S::Line, {}, {}, {832, 12}},
        {S::Quad, {832, 0}, {}, {844, 0}},
        {S::Line, {}, {}, {40, 0}},
    };
    ASSERT_EQ(o.segments.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(o.segments[i].kind, expected[i].kind);
        EXPECT_DOUBLE_EQ(o.segments[i].to.x, expected[i].to.x);
        EXPECT_DOUBLE_EQ(o.segments[i].to.y, expected[i].to.y);
        if (expected[i].kind != S::Line) {
            EXPECT_DOUBLE_EQ(o.segments[i].control1.x, expected[i].control1.x);
            EXPECT_DOUBLE_EQ(o.segments[i].control1.y, expected[i].control1.y);
        }
        if (expected[i].kind == S::Cubic) {
            EXPECT_DOUBLE_EQ(o.segments[i].control2.x, expected[i].control2.x);
            EXPECT_DOUBLE_EQ(o.segments[i].control2.y, expected[i].control2.y);
        }
    }
}

}  // namespace
