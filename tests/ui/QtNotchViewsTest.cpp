#include "ViewFixture.h"
#include "Notch/NotchMetrics.h"
#include "Notch/NotchOutline.h"
#include "platform/Panel.h"
#include "ui/QtNotchViews.h"

using namespace nolta;
using namespace nolta::testing;

namespace {

// A real Qt Quick window as the panel, recording the shape it is given.
struct WindowPanel final : Panel {
    std::unique_ptr<QQuickWindow> window;
    PanelShape shape;
    int shapeChanges = 0;

    void setFrame(const Rect&, bool) override {}
    void orderFront() override {}
    void orderOut() override {}
    void setIgnoresMouseEvents(bool) override {}
    void setShape(PanelShape s) override { shape = std::move(s); }
    void shapeChanged() override { ++shapeChanges; }
};

struct QtNotchViewsTest : ViewFixture {
    WindowPanel notchPanel;
    WindowPanel edgeLightPanel;
    std::unique_ptr<QtNotchViews> views;

    void SetUp() override
    {
        ViewFixture::SetUp();
        notchPanel.window = makeWindow((1920 - 884) / 2, 0, 884, 222);
        edgeLightPanel.window = makeWindow(0, 0, 640, 480);
        views = std::make_unique<QtNotchViews>(
            [](Panel& p) { return std::vector<QQuickItem*>{static_cast<WindowPanel&>(p).window->contentItem()}; },
            loginItems, accessibility);
    }

    void TearDown() override
    {
        notchPanel.window.reset();
        edgeLightPanel.window.reset();
        views.reset();
        ViewFixture::TearDown();
    }

    static QQuickItem* hosted(WindowPanel& panel)
    {
        const auto children = panel.window->contentItem()->childItems();
        return children.size() == 1 ? children[0] : nullptr;
    }
};

TEST_F(QtNotchViewsTest, TheRootViewFillsTheNotchPanelAndCutsItToTheShapeItDraws)
{
    views->hostRootView(notchPanel, {model, nowPlaying});
    QQuickItem* root = hosted(notchPanel);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->size(), QSizeF(884, 222));
    ASSERT_TRUE(notchPanel.shape);

    // Closed: 190 × 32 and the flares, centred; the outline is the core's, whatever the window's size.
    auto outline = notchPanel.shape({884, 222});
    ASSERT_EQ(outline.size(), 1u);
    const auto closed = NotchOutline::in({(884 - 202) / 2.0, 0, 202, 32}, 6, 10);
    EXPECT_EQ(outline[0].start, closed.start);
    EXPECT_EQ(outline[0].segments.back().to, closed.start);
    EXPECT_EQ(outline[0].segments[2].to, closed.segments[2].to);

    // Every animation frame tells the panel; at rest the outline is the opened sheet's.
    model->setIsOpen(true);
    animations.advance(0.016);
    const int afterOneFrame = notchPanel.shapeChanges;
    EXPECT_GT(afterOneFrame, 0);
    settle(root);
    EXPECT_GT(notchPanel.shapeChanges, afterOneFrame);
    outline = notchPanel.shape({884, 222});
    ASSERT_EQ(outline.size(), 1u);
    const auto open = NotchOutline::in({40, 0, 804, 32 + 150}, 12, 32);
    EXPECT_EQ(outline[0].start, open.start);
    for (std::size_t i = 0; i < open.segments.size(); ++i) {
        EXPECT_EQ(outline[0].segments[i].to, open.segments[i].to) << i;
    }
}

TEST_F(QtNotchViewsTest, TheEdgeLightDrawsOnlyInTheBandAlongTheEdges)
{
    views->hostEdgeLightView(edgeLightPanel, model, {1.0, 0.96, 0.9, 1.0});
    ASSERT_NE(hosted(edgeLightPanel), nullptr);
    ASSERT_TRUE(edgeLightPanel.shape);
    const double band = NotchMetrics::edgeLightBand;
    const auto shape = edgeLightPanel.shape({1920, 1080});
    ASSERT_EQ(shape.size(), 2u);
    EXPECT_EQ(shape[0].start, (Point{0, 0}));
    EXPECT_EQ(shape[0].segments[1].to, (Point{1920, 1080}));
    EXPECT_EQ(shape[1].start, (Point{band, band}));
    EXPECT_EQ(shape[1].segments[1].to, (Point{1920 - band, 1080 - band}));
    // A window too small for a middle is all band.
    EXPECT_EQ(edgeLightPanel.shape({300, 200}).size(), 1u);
}

}  // namespace
