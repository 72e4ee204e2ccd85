/*
 * Checks the outline that NotchOutline::in builds from a rectangle and two wished radii, first by
 * its fitted radii, then by its path. A segment stores where it ends but not where it begins, so a
 * curve starts at the end of the segment before it, or at `start` for the first. The path runs
 * down the left side, along the bottom, up the right side and back along the top. The tables
 * compare the stored points; the last test evaluates the curves, which depends on the segments
 * being in that order.
 */
#include "Notch/NotchOutline.h"

#include <gtest/gtest.h>

using namespace nolta;

namespace {

using S = NotchOutline::Segment;

TEST(NotchOutlineTest, RadiiFitTheRectangle)
{
    // In the 20-wide row the flares get 20 / 4 = 5 on either side, which leaves 10 between them,
    // and each corner gets half of that, 5. In the 10-high row the height decides: 10 - 6 = 4. The
    // flare is not cut down by the height, so at height 4 it keeps its 6 and the corner stops at 0
    // instead of going negative.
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

// Expected points worked out by hand: the corner's control points sit 0.38 · b from the corner
// (0.38 · 32 = 12.16, 0.38 · 10 = 3.8).
TEST(NotchOutlineTest, FollowsTheFlaresTheBodyAndTheCorners)
{
    // The open sheet's body runs from 40 + 12 = 52 to 844 - 12 = 832, and its straight sides end
    // at 182 - 32 = 150. The left corner's control points are then 182 - 12.16 = 169.84 down the
    // side and 52 + 12.16 = 64.16 along the bottom.
    const struct {
        const char* name;
        Rect rect;
        double topRadius, bottomRadius;
        std::vector<S> segments;
    } cases[] = {
        {"open sheet at x = 40 in the window",
         {40, 0, 804, 182},
         12,
         32,
         {
             {S::Quad, {52, 0}, {}, {52, 12}},
             {S::Line, {}, {}, {52, 150}},
             {S::Cubic, {52, 169.84}, {64.16, 182}, {84, 182}},
             {S::Line, {}, {}, {800, 182}},
             {S::Cubic, {819.84, 182}, {832, 169.84}, {832, 150}},
             {S::Line, {}, {}, {832, 12}},
             {S::Quad, {832, 0}, {}, {844, 0}},
             {S::Line, {}, {}, {40, 0}},
         }},
        {"closed virtual notch",
         {0, 0, 202, 24},
         6,
         10,
         {
             {S::Quad, {6, 0}, {}, {6, 6}},
             {S::Line, {}, {}, {6, 14}},
             {S::Cubic, {6, 20.2}, {9.8, 24}, {16, 24}},
             {S::Line, {}, {}, {186, 24}},
             {S::Cubic, {192.2, 24}, {196, 20.2}, {196, 14}},
             {S::Line, {}, {}, {196, 6}},
             {S::Quad, {196, 0}, {}, {202, 0}},
             {S::Line, {}, {}, {0, 0}},
         }},
    };
    constexpr double eps = 1e-9;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto o = NotchOutline::in(c.rect, c.topRadius, c.bottomRadius);
        EXPECT_EQ(o.start, c.rect.origin);
        // A fatal check, because the loop below indexes both lists by the expected size.
        ASSERT_EQ(o.segments.size(), c.segments.size());
        for (std::size_t i = 0; i < c.segments.size(); ++i) {
            SCOPED_TRACE(i);
            const S& got = o.segments[i];
            const S& want = c.segments[i];
            EXPECT_EQ(got.kind, want.kind);
            EXPECT_NEAR(got.to.x, want.to.x, eps);
            EXPECT_NEAR(got.to.y, want.to.y, eps);
            // A line has no control points; the table leaves them empty, so they are not compared.
            if (want.kind != S::Line) {
                EXPECT_NEAR(got.control1.x, want.control1.x, eps);
                EXPECT_NEAR(got.control1.y, want.control1.y, eps);
            }
            if (want.kind == S::Cubic) {
                EXPECT_NEAR(got.control2.x, want.control2.x, eps);
                EXPECT_NEAR(got.control2.y, want.control2.y, eps);
            }
        }
    }
}

// Halfway along each curve of the open sheet, by the Bézier formulas: the flare passes 9 in from the
// window's side and 3 down; each bottom corner crosses its diagonal 8.56 points in from the corner.
TEST(NotchOutlineTest, CurvesPassWhereTheShapeIsDrawn)
{
    const auto o = NotchOutline::in({40, 0, 804, 182}, 12, 32);
    std::vector<Point> halfway;
    Point from = o.start;
    for (const S& s : o.segments) {
        if (s.kind == S::Quad) {
            // At the middle a quadratic curve weighs its points 1, 2, 1. The left flare gives x =
            // (40 + 2 · 52 + 52) / 4 = 49 and y = 12 / 4 = 3.
            halfway.push_back({(from.x + 2 * s.control1.x + s.to.x) / 4, (from.y + 2 * s.control1.y + s.to.y) / 4});
        } else if (s.kind == S::Cubic) {
            // A cubic weighs its points 1, 3, 3, 1 at the middle: the left corner gives x = (52 +
            // 156 + 192.48 + 84) / 8 = 60.56.
            halfway.push_back({(from.x + 3 * s.control1.x + 3 * s.control2.x + s.to.x) / 8,
                               (from.y + 3 * s.control1.y + 3 * s.control2.y + s.to.y) / 8});
        }
        // Lines have to move this too, since both corners begin where a line ended.
        from = s.to;
    }
    // The outline is symmetric about x = 442, so the outer pair and the inner pair of x values
    // both add up to 884.
    const std::vector<Point> expected = {{49, 3}, {60.56, 173.44}, {823.44, 173.44}, {835, 3}};
    ASSERT_EQ(halfway.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(halfway[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(halfway[i].y, expected[i].y, 1e-9) << i;
    }
}

}  // namespace
