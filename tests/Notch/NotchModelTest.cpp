/*
 * Checks the notch's model against in-memory settings and a fake music source. A model reads its
 * switches from the settings and its title and playing state from a shared NowPlaying, and works
 * out the closed notch's size from these and the geometry. The tests set those inputs, then look
 * at the model's answers, at the count of settings writes and at the change notifications.
 */
#include "Music/NowPlaying.h"
#include "Notch/NotchModel.h"
#include "support/FakeChildProcess.h"
#include "support/FakeImageCodec.h"
#include "support/FakeNowPlayingPorts.h"
#include "support/ManualClock.h"
#include "support/MemorySettings.h"

#include <gtest/gtest.h>

using namespace nolta;
using namespace nolta::testing;

namespace {

const NotchGeometry geometry{{0, 0, 1440, 900}, {190, 24}, false};

// Members are built in this order, and nowPlaying takes references to those above it, so it has to
// stay below them.
struct NotchModelTest : ::testing::Test {
    ManualClock clock;
    ManualMainQueue queue{clock};
    FakeChildProcessLauncher processes;
    FakeImageCodec imageCodec;
    FakeNowPlayingPorts ports;
    MemorySettings settings;
    std::shared_ptr<NowPlaying> nowPlaying =
        std::make_shared<NowPlaying>(ports.platform(clock, queue, processes, imageCodec));
    // Each call gives a new model on the same settings and NowPlaying, which stands for another
    // run of the program.
    std::unique_ptr<NotchModel> make() { return std::make_unique<NotchModel>(geometry, nowPlaying, settings); }
};

TEST_F(NotchModelTest, FreshDefaultsReadAsOnWithoutAnyWrite)
{
    auto model = make();
    EXPECT_TRUE(model->liveActivityEnabled());
    EXPECT_TRUE(model->hapticsEnabled());
    EXPECT_FALSE(model->isOpen() || model->isDropTargeted() || model->ringLightOn());
    // Reading a default must not store it.
    EXPECT_EQ(settings.writes, 0);
}

TEST_F(NotchModelTest, SettingsPersistAcrossRunsAndEveryAssignmentWrites)
{
    // This model is gone at the end of the statement, so the next one can know the value from the
    // settings alone.
    make()->setLiveActivityEnabled(false);
    auto next = make();
    EXPECT_FALSE(next->liveActivityEnabled());
    EXPECT_TRUE(next->hapticsEnabled());

    const int before = settings.writes;
    next->setHapticsEnabled(true);  // unchanged, still written
    next->setLiveActivityEnabled(true);
    EXPECT_EQ(settings.writes, before + 2);
    EXPECT_EQ(settings.stored["haptics"], "true");
    EXPECT_EQ(settings.stored["liveActivity"], "true");
}

TEST_F(NotchModelTest, UnreadableStoredValuesReadAsTheRegisteredDefault)
{
    // The doubled backslashes put real backslashes and zeros in the text, not null bytes.
    // "welcomed" reads as false below, so an unreadable value does not simply mean true.
    settings.stored = {{"liveActivity", "garbage"}, {"haptics", "@Variant(\\0\\0\\0)"}, {"welcomed", "yes please"}};
    auto model = make();
    EXPECT_TRUE(model->liveActivityEnabled());
    EXPECT_TRUE(model->hapticsEnabled());
    EXPECT_FALSE(settings.boolValue("welcomed"));
    settings.stored["haptics"] = "false";
    EXPECT_FALSE(make()->hapticsEnabled());
}

TEST_F(NotchModelTest, ClosedSizeWidensOnlyWhileTheLiveActivityShows)
{
    auto model = make();
    const Size notch{190, 24};
    // Works out to 246 by 24: the height stays and just the width grows.
    const Size widened{190 + 2 * 24 + 8, 24};

    struct Step {
        const char* title;
        bool playing;
        bool enabled;
        Size expected;
    };
    const Step steps[] = {
        {"", true, true, notch},         // playing without a title
        {"Song", false, true, notch},    // paused
        {"Song", true, true, widened},   // playing
        {"Song", true, false, notch},    // setting off
        {"Song", true, true, widened},
        {"Song", false, true, notch},    // paused again: back at once
    };
    // One model goes through all the steps, so each also tests the change from the step before.
    // The queue is never run, so the size has to follow its inputs at once.
    for (const auto& step : steps) {
        nowPlaying->setTitle(step.title);
        nowPlaying->setIsPlaying(step.playing);
        model->setLiveActivityEnabled(step.enabled);
        EXPECT_EQ(model->closedSize(), step.expected) << step.title << " " << step.playing << " " << step.enabled;
        EXPECT_EQ(model->liveActivityActive(), step.expected == widened);
    }
}

TEST_F(NotchModelTest, ClosedSizeObservationFiresOnceOnAnInputChangeAndNotForEqualValues)
{
    auto model = make();
    int fired = 0;
    // The first function is run to record what it reads; the second is called when one of those
    // values changes.
    withObservationTracking([&] { (void)model->closedSize(); }, [&] { ++fired; });

    model->setGeometry(geometry);  // the same geometry again
    model->setIsOpen(true);        // not an input of the closed size
    EXPECT_EQ(fired, 0);

    // Two inputs change here, yet the count stays at 1 because the tracking is not set up again.
    nowPlaying->setTitle("Song");
    nowPlaying->setIsPlaying(true);
    EXPECT_EQ(fired, 1);  // one-shot
}

}  // namespace
