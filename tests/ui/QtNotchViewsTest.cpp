/*
 * Hosts the notch and edge light views in panels backed by real Qt Quick windows and checks what
 * reaches each panel: the hosted item, the shape and, for a panel that paints itself, a glow
 * picture with its opacity and scale. The tests change the model and then step the animations by
 * hand, 16 ms a frame, so intermediate values can be compared with computed ones. Shapes are read
 * by calling the stored function with a window size.
 */
#include "Mirror/EdgeGlow.h"
#include "Notch/NotchOutline.h"
#include "Notch/QtNotchViews.h"
#include "ViewFixture.h"
#include "base/Spring.h"
#include "platform/Panel.h"

#include <QThreadPool>

#include <utility>

using namespace nolta;
using namespace nolta::testing;

namespace {

// A real Qt Quick window as the panel, recording the shape it is given.
struct WindowPanel final : Panel {
    std::unique_ptr<QQuickWindow> window;
    // A function from a window size to its outlines, kept so that tests can ask for sizes the
    // window doesn't have.
    PanelShape shape;
    int shapeChanges = 0;

    void setFrame(const Rect&, bool) override {}
    void show() override {}
    void hide() override {}
    void setInputTransparent(bool) override {}
    void setShape(PanelShape s) override { shape = std::move(s); }
    void shapeChanged() override { ++shapeChanges; }
};

struct QtNotchViewsTest : ViewFixture {
    WindowPanel notchPanel;
    WindowPanel edgeLightPanel;
    QThreadPool pool;
    std::unique_ptr<QtNotchViews> views;

    void SetUp() override
    {
        ViewFixture::SetUp();
        notchPanel.window = makeWindow((1920 - 884) / 2, 0, 884, 222);
        edgeLightPanel.window = makeWindow(0, 0, 640, 480);
        // The first callback names the items of a panel's window that views are put into. Its cast
        // holds because the tests pass nothing but WindowPanel.
        views = std::make_unique<QtNotchViews>(
            [](Panel& p) { return std::vector<QQuickItem*>{static_cast<WindowPanel&>(p).window->contentItem()}; },
            loginItems, accessibility, pool);
    }

    void TearDown() override
    {
        notchPanel.window.reset();
        edgeLightPanel.window.reset();
        // The views go before the base fixture's teardown, as they were built with its loginItems
        // and accessibility.
        views.reset();
        ViewFixture::TearDown();
    }

    static QQuickItem* hosted(WindowPanel& panel)
    {
        const auto children = panel.window->contentItem()->childItems();
        // Null for no child and for several alike, so a non-null result also proves that the view
        // was hosted just once.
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
    // 202 is the 190 wide body plus a flare of 6 on each side. Centred in 884 it starts at x =
    // 341.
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
    // Centred as well: 40 + 804 + 40 = 884. The sheet is 32 + 150 = 182 high, so it ends above the
    // window's bottom at 222.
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
    const double band = EdgeGlow::reach;
    const auto shape = edgeLightPanel.shape({1920, 1080});
    // The first outline is the whole window, the second the middle inset by the band on each side.
    // Two segments on from its start, each has reached the opposite corner.
    ASSERT_EQ(shape.size(), 2u);
    EXPECT_EQ(shape[0].start, (Point{0, 0}));
    EXPECT_EQ(shape[0].segments[1].to, (Point{1920, 1080}));
    EXPECT_EQ(shape[1].start, (Point{band, band}));
    EXPECT_EQ(shape[1].segments[1].to, (Point{1920 - band, 1080 - band}));
    // A window too small for a middle is all band.
    EXPECT_EQ(edgeLightPanel.shape({300, 200}).size(), 1u);
}

TEST_F(QtNotchViewsTest, AnEdgeLightPanelThatPaintsItselfGetsTheGlowAndEveryStepOfItsFadeAndSlide)
{
    QObject context;
    QImage picture;
    int border = 0;
    std::vector<std::pair<double, double>> looks;  // opacity, scale
    // Replaces the views from SetUp. The added callback returns a PicturePlace, so the edge light
    // goes out as an image with a border and as pairs of opacity and scale, instead of as an item
    // in the window.
    views = std::make_unique<QtNotchViews>(
        [](Panel& p) { return std::vector<QQuickItem*>{static_cast<WindowPanel&>(p).window->contentItem()}; },
        loginItems, accessibility, pool, nullptr, [&](Panel&) {
            auto take = [&](const QImage& image, int b) {
                picture = image;
                border = b;
            };
            auto look = [&](double opacity, double scale) { looks.emplace_back(opacity, scale); };
            return QtNotchViews::PicturePlace{&context, take, look};
        });
    views->hostEdgeLightView(edgeLightPanel, model, {1.0, 0.96, 0.9, 1.0});
    EXPECT_EQ(hosted(edgeLightPanel), nullptr);  // nothing of it in a Qt Quick window
    ASSERT_TRUE(edgeLightPanel.shape);
    ASSERT_FALSE(looks.empty());
    EXPECT_EQ(looks.back().first, 0);

    // The glow arrives from its worker: the nine-patch in the colour asked for, brightest just inside an edge.
    ASSERT_TRUE(waitFor([&] { return !picture.isNull(); }));
    EXPECT_EQ(border, EdgeGlow::borderPixels(1));
    // A fixed border on each side and a single pixel between them to stretch.
    EXPECT_EQ(picture.size(), QSize(2 * border + 1, 2 * border + 1));
    const QColor inside = picture.pixelColor(border, 20);
    EXPECT_GT(inside.alphaF(), 0.9);
    // The colour asked for in 8 bits: 0.96 × 255 = 244.8 and 0.9 × 255 = 229.5, with one step of
    // tolerance for rounding.
    EXPECT_NEAR(inside.green(), 245, 1);
    EXPECT_NEAR(inside.blue(), 230, 1);

    model->setRingLightOn(true);
    const Spring spring(0.55, 1);
    for (int i = 1; i <= 10; ++i) {
        animations.advance(0.016);
        // Computed from the start of the fade each time, not from the frame before, so errors that
        // add up over the frames would show. The scale shrinks from 1.04 to 1 as the opacity
        // rises: at f = 0.25 it is 1.03.
        const double f = spring.advanced({0, 0}, 1, i * 0.016).value;
        ASSERT_NEAR(looks.back().first, f, 1e-6) << i;
        ASSERT_NEAR(looks.back().second, 1 + 0.04 * (1 - f), 1e-6) << i;
    }
    // The limit of 300 frames, 4.8 s of animation time, keeps a spring that never rests from
    // hanging the test.
    for (int i = 0; i < 300 && animations.isRunning(); ++i) {
        animations.advance(0.016);
    }
    EXPECT_EQ(looks.back(), std::make_pair(1.0, 1.0));

    model->setRingLightOn(false);
    // The first frame is taken whatever isRunning says, so the loop can't end before the fade out
    // has begun.
    for (int i = 0; i < 300 && (i == 0 || animations.isRunning()); ++i) {
        animations.advance(0.016);
    }
    EXPECT_FALSE(animations.isRunning());
    EXPECT_EQ(looks.back().first, 0);
}

}  // namespace
