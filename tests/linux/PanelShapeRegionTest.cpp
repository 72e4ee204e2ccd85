#include "platform/linux/qt/PanelShapeRegion.h"
#include "platform/linux/qt/QtPainterPath.h"

#include "Notch/NotchOutline.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace nolta;

namespace {

struct Probe {
    int x;
    int y;
    bool inside;
};

QRegion notchShapeRegion(const QRectF& r, double topRadius, double bottomRadius)
{
    return panelShapeRegion({NotchOutline::in({r.x(), r.y(), r.width(), r.height()}, topRadius, bottomRadius).path()});
}

void expectRegion(const QRegion& region, std::initializer_list<Probe> probes, const char* shape)
{
    for (const auto& p : probes) {
        EXPECT_EQ(region.contains(QPoint(p.x, p.y)), p.inside) << shape << " at " << p.x << "," << p.y;
    }
}

TEST(NotchShapeRegion, CoversWhatTheShapeDrawsAndNothingElse)
{
    // The closed virtual notch with its flares: 190 + 2 × 6 wide, 24 high, radii 6 and 10.
    expectRegion(notchShapeRegion(QRectF(0, 0, 202, 24), 6, 10),
                 {{101, 12, true}, {101, 23, true}, {10, 1, true}, {191, 1, true},
                  {2, 12, false},    // beside the body, under the left flare
                  {199, 12, false},  // under the right flare
                  {7, 23, false},    // outside the bottom-left corner
                  {194, 23, false},  // outside the bottom-right corner
                  {101, 24, false}, {-1, 0, false}, {202, 0, false}},
                 "closed");
    // The opened sheet, 780 + 2 × 12 wide, radii 12 and 32, placed in a wider window.
    expectRegion(notchShapeRegion(QRectF(40, 0, 804, 174), 12, 32),
                 {{442, 100, true}, {442, 173, true}, {53, 100, true}, {830, 100, true},
                  {44, 2, false},   // the flare curves away from the top edge
                  {51, 2, true},
                  {58, 170, false},  // the rounded bottom-left corner
                  {39, 0, false}, {845, 0, false}, {442, 175, false}},
                 "open");
}

TEST(NotchShapeRegion, NestedOutlinesLeaveTheInnerOneOut)
{
    // The ring light's band along the edges of a 400 × 300 window, 100 deep.
    const QRegion band =
        panelShapeRegion({ClosedPath::rectangle({0, 0, 400, 300}), ClosedPath::rectangle({100, 100, 200, 100})});
    expectRegion(band,
                 {{0, 0, true}, {399, 299, true}, {99, 150, true}, {300, 150, true}, {200, 99, true},
                  {100, 100, false}, {200, 150, false}, {299, 199, false}, {400, 150, false}},
                 "band");
}

TEST(NotchShapeRegion, AnEmptyFrameDrawsNothing)
{
    // An outline without area covers no pixels, not even the row a polygon of it would round to.
    EXPECT_TRUE(notchShapeRegion(QRectF(0, 0, 0, 24), 6, 10).isEmpty());
    EXPECT_TRUE(panelShapeRegion({ClosedPath::rectangle({10, 10, 100, 0})}).isEmpty());
    EXPECT_TRUE(panelShapeRegion({}).isEmpty());
}

TEST(QtPainterPath, KeepsEachSegmentsKindAndPointsAndCloses)
{
    using S = PathSegment;
    const ClosedPath outline{{1, 2},
                             {{S::Line, {}, {}, {10, 2}},
                              {S::Quad, {12, 2}, {}, {12, 4}},
                              {S::Cubic, {12, 8}, {6, 9}, {1, 9}},
                              {S::Line, {}, {}, {1, 2}}}};
    const QPainterPath path = painterPath(outline);
    using E = QPainterPath::ElementType;
    // Qt keeps a quadratic curve as the cubic it equals: controls at two thirds of the way to the control point.
    const std::vector<std::tuple<E, double, double>> expected{
        {E::MoveToElement, 1, 2},
        {E::LineToElement, 10, 2},
        {E::CurveToElement, 10 + 2.0 * 2 / 3, 2},
        {E::CurveToDataElement, 12, 4 - 2.0 * 2 / 3},
        {E::CurveToDataElement, 12, 4},
        {E::CurveToElement, 12, 8},
        {E::CurveToDataElement, 6, 9},
        {E::CurveToDataElement, 1, 9},
        {E::LineToElement, 1, 2}};
    ASSERT_EQ(path.elementCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto& [type, x, y] = expected[static_cast<std::size_t>(i)];
        EXPECT_EQ(path.elementAt(i).type, type) << "element " << i;
        EXPECT_DOUBLE_EQ(path.elementAt(i).x, x) << "element " << i;
        EXPECT_DOUBLE_EQ(path.elementAt(i).y, y) << "element " << i;
    }
    EXPECT_EQ(path.currentPosition(), QPointF(1, 2));
}

}  // namespace

TEST(FramePartHolding, KeepsWhatIsDrawnAboutTheFramesMiddle)
{
    // The opened notch window (884 × 214 at 518, 0) as a closing sheet shrinks in it, and the closed notch.
    const QRect open(518, 0, 884, 214);
    const struct {
        QRect frame;
        QRect drawn;
        QRect kept;
        const char* what;
    } cases[] = {
        {open, open, open, "all drawn: the whole frame"},
        {open, QRect(560, 0, 800, 190), QRect(560, 0, 800, 192), "shrinking: both sides lose the same, in steps"},
        {open, QRect(565, 0, 790, 150), QRect(560, 0, 800, 160), "between steps: the next step out"},
        {open, QRect(900, 0, 100, 20), QRect(896, 0, 128, 32), "off-centre, kept about the middle: its wider side"},
        {open, QRect(400, 0, 1200, 400), open, "never beyond the frame"},
        {QRect(859, 0, 202, 24), QRect(859, 0, 202, 24), QRect(859, 0, 202, 24), "the closed notch"},
        {QRect(100, 50, 101, 40), QRect(140, 50, 21, 10), QRect(134, 50, 33, 16), "odd width: the middle pixel kept"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(framePartHolding(c.frame, c.drawn, 16), c.kept) << c.what;
    }
}
