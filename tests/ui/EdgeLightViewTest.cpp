/*
 * Checks the edge light in a 1920 × 1080 window, both through the glow item's properties and
 * through grabbed pixels. Each test switches the ring light on the model, advances the animations
 * by hand and compares the glow with a separately computed curve.
 */
#include "Notch/Views.h"
#include "ViewFixture.h"
#include "base/Spring.h"
#include "base/TimingCurve.h"

using namespace nolta;
using namespace nolta::testing;

namespace {

constexpr Color warmWhite{1.0, 0.96, 0.9, 1.0};

struct EdgeLightViewTest : ViewFixture {
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* root = nullptr;
    QQuickItem* glow = nullptr;

    void SetUp() override
    {
        ViewFixture::SetUp();
        window = makeWindow(0, 0, 1920, 1080);
        root = createEdgeLightView(engine, model, warmWhite, window->contentItem(), &accessibility);
        ASSERT_NE(root, nullptr);
        glow = root->findChild<QQuickItem*>(QStringLiteral("edgeGlow"));
        ASSERT_NE(glow, nullptr);
        // The glow is drawn off the main thread.
        ASSERT_TRUE(waitFor([&] { return glow->property("status").toInt() == 1; }));
    }

    void TearDown() override
    {
        // The view goes first, as it was made with the window's content item and the fixture's
        // engine and model. If SetUp stopped early, `root` may still be null, and deleting null
        // does nothing.
        delete root;
        window.reset();
        ViewFixture::TearDown();
    }
};

TEST_F(EdgeLightViewTest, GlowFadesInWhileShrinkingToTheEdges)
{
    EXPECT_FALSE(glow->isVisible());
    EXPECT_EQ(window->grabWindow().pixelColor(960, 1), backdrop);

    model->setRingLightOn(true);
    const Spring spring(0.55, 1);
    for (int i = 1; i <= 10; ++i) {
        animations.advance(0.016);
        // Computed from rest for the whole elapsed time, 0.016 s up to 0.16 s, so errors that
        // build up from frame to frame would show.
        const double f = spring.advanced({0, 0}, 1, i * 0.016).value;
        ASSERT_NEAR(glow->opacity(), f, 1e-6);
        // The scale falls from 1.04 to 1 as the glow fades in; at f = 0.5 it is 1.02.
        ASSERT_NEAR(glow->scale(), 1 + 0.04 * (1 - f), 1e-6);
    }
    settle(root);
    EXPECT_EQ(glow->opacity(), 1);
    EXPECT_EQ(glow->scale(), 1);

    const QImage lit = window->grabWindow();
    keep(lit, "ring-light");
    // Warm white (255, 245, 230) laid over the backdrop: the red channel tells how much, the others must agree.
    auto glowAt = [&](QPoint p) {
        const QColor c = lit.pixelColor(p);
        // Solves red = a * 255 + (1 - a) * backdrop for a. With a backdrop red of 55, a pixel red
        // of 155 gives 100 / 200 = 0.5. The backdrop's red must be below 255, or this divides by
        // zero.
        const double a = (c.red() - backdrop.red()) / double(255 - backdrop.red());
        EXPECT_NEAR(c.green(), a * 245 + (1 - a) * backdrop.green(), 4) << p.x() << "," << p.y();
        EXPECT_NEAR(c.blue(), a * 230 + (1 - a) * backdrop.blue(), 4) << p.x() << "," << p.y();
        return a;
    };
    // The middle of each edge, on the outermost row or column of pixels.
    for (QPoint edge : {QPoint(960, 0), QPoint(960, 1079), QPoint(0, 540), QPoint(1919, 540)}) {
        EXPECT_NEAR(glowAt(edge), 0.75, 0.05) << edge.x() << "," << edge.y();
    }
    EXPECT_GT(glowAt(QPoint(960, 20)), 0.9);  // brightest just inside the edge
    EXPECT_LT(glowAt(QPoint(960, 120)), 0.2);
    EXPECT_EQ(lit.pixelColor(960, 540), backdrop);
    EXPECT_EQ(lit.pixelColor(400, 300), backdrop);
    // Uniform along an edge: the same light at a quarter and at the middle of the top edge.
    EXPECT_EQ(lit.pixelColor(480, 40), lit.pixelColor(960, 40));

    model->setRingLightOn(false);
    settle(root);
    EXPECT_FALSE(glow->isVisible());
    // One more frame after the glow is hidden; the animations must then have stopped.
    animations.advance(0.016);
    EXPECT_FALSE(animations.isRunning());
    EXPECT_EQ(window->grabWindow().pixelColor(960, 1), backdrop);
}

TEST_F(EdgeLightViewTest, ReduceMotionUsesAQuarterSecondEaseInOut)
{
    // Set before the light goes on, so that the fade starts with the setting in place.
    accessibility.reduce = true;
    model->setRingLightOn(true);
    animations.advance(0.125);
    // 0.125 s is half of the 0.25 s fade, hence progress at 0.5.
    EXPECT_NEAR(glow->opacity(), TimingCurve::easeInOut().progress(0.5), 1e-9);
    animations.advance(0.125);
    EXPECT_EQ(glow->opacity(), 1);
    EXPECT_FALSE(anyMoving(root));
}

}  // namespace
