#include "platform/linux/qt/GlobalCoordinates.h"
#include "platform/linux/wayland/WaylandInput.h"

#include "QtTestApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nolta;

namespace {

struct Recorder {
    std::vector<std::string> seen;
    EventMonitors::Handler as(std::string who)
    {
        return [this, who](MouseEventKind kind) { seen.push_back(who + " " + std::to_string(int(kind))); };
    }
};

}  // namespace

// A surface that lets clicks through stands for the windows below it: its events are other programs'.
TEST(WaylandInputTest, ClickThroughSurfacesFeedTheGlobalMonitorsAndTheOthersTheLocalOnes)
{
    nolta::testing::qtTestApplication();
    WaylandInput input;
    Recorder r;
    input.addGlobalMonitor(r.as("global"));
    const auto local = input.addLocalMonitor(r.as("local"));

    input.pointerMoved({960, 10}, true);
    input.buttonChanged(1u, true, true);
    input.pointerMoved({961, 11}, true);
    input.buttonChanged(1u, false, true);
    input.buttonChanged(2u, true, false);  // not the left button: no event of its own
    input.pointerMoved({500, 100}, false);
    input.pointerLeft(false);
    input.removeMonitor(*local);
    input.pointerMoved({960, 10}, false);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"global 5", "global 1", "global 6", "global 2", "local 5", "local 5"}));
}

TEST(WaylandInputTest, ThePointerIsKnownOnlyOverNoltasSurfacesAndDragsCountEachNewOne)
{
    nolta::testing::qtTestApplication();
    WaylandInput input;
    EXPECT_FALSE(input.location());

    input.pointerMoved({960, 10}, false);
    input.buttonChanged(1u, true, false);
    EXPECT_EQ(input.location(), GlobalCoordinates::fromQt(QPointF(960, 10)));
    EXPECT_EQ(input.pressedButtons(), 1u);
    // Gone over something else: neither where it is nor what it holds is Nolta's to know.
    input.pointerLeft(false);
    EXPECT_FALSE(input.location());
    EXPECT_EQ(input.pressedButtons(), 0u);

    EXPECT_EQ(input.generation(), 0);
    input.dragEntered({900, 5}, {"text/uri-list", "text/plain"});
    EXPECT_EQ(input.location(), GlobalCoordinates::fromQt(QPointF(900, 5)));
    input.dragLeft();
    EXPECT_FALSE(input.location());
    input.dragEntered({900, 5}, {"text/plain"});
    EXPECT_EQ(input.generation(), 2);
    EXPECT_EQ(input.types(), (std::vector<std::string>{"text/plain"}));
}
