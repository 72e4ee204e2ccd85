#include "platform/linux/x11/X11PanelStack.h"

#include "QtTestApplication.h"

#include <gtest/gtest.h>

#include <QWindow>

using namespace nolta;
using namespace nolta::testing;

namespace {

// The closed notch's drag sensor as it hangs from a 1920 wide screen: 202 × 24 from x 859. The hover zone
// reaches 4 beyond it on each side and 2 below it, so the pointer on the sensor's last row and column, and
// just past them, must not be taken for a place the server hides.
struct X11PanelStackTest : ::testing::Test {
    QCoreApplication& application = qtTestApplication();
    X11PanelStack stack{nullptr};
    QWindow sensor;

    void SetUp() override
    {
        sensor.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        sensor.setGeometry(859, 0, 202, 24);
        sensor.show();
        ASSERT_TRUE(processEventsUntil([&] { return sensor.isVisible(); }));
        ASSERT_EQ(sensor.geometry(), QRect(859, 0, 202, 24));
        stack.add(&sensor, X11PanelStack::Level::Sensor);
        stack.setTakesInput(&sensor, true);
    }
};

TEST_F(X11PanelStackTest, AWindowTakesInputUpToButNotIncludingItsRightAndBottomEdges)
{
    struct Case {
        const char* name;
        QPointF point;
        bool inside;
    };
    const Case cases[] = {
        {"top left pixel", {859, 0}, true},
        {"last column", {1060, 10}, true},
        {"last row", {900, 23}, true},
        {"last pixel", {1060, 23}, true},
        {"inside the last pixel on a scaled screen", {1060.5, 23.5}, true},
        {"right edge", {1061, 10}, false},
        {"bottom edge", {900, 24}, false},
        {"bottom right corner", {1061, 24}, false},
        {"below the last row, at the left edge", {859, 24}, false},
        {"left of the left edge", {858.5, 10}, false},
        {"above the top edge", {900, -0.5}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stack.takesInputAt(c.point), c.inside);
    }
}

TEST_F(X11PanelStackTest, OnlyAShownWindowThatTakesInputCounts)
{
    const QPointF middle(960, 12);
    EXPECT_TRUE(stack.takesInputAt(middle));
    stack.setTakesInput(&sensor, false);
    EXPECT_FALSE(stack.takesInputAt(middle));
    stack.setTakesInput(&sensor, true);
    sensor.hide();
    EXPECT_FALSE(stack.takesInputAt(middle));
    sensor.show();
    stack.remove(&sensor);
    EXPECT_FALSE(stack.takesInputAt(middle));
}

}  // namespace
