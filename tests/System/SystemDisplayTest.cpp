/*
 * Drives SystemDisplay with fake volume, backlight and power monitors and checks which activity
 * shows, for how long and under what name. A test first calls start(), then calls a fake monitor's
 * handler, runs the manual main queue so that the report is taken, and reads the activity. The
 * waiting times pass only through the queue's advance, so the limits can be checked to a hundredth
 * of a second. Two tests stand apart from the fixture: one follows an activity through a whole
 * NotchController to the width of the panel, the other checks SystemActivity's values alone.
 */
#include "Music/NowPlaying.h"
#include "System/SystemDisplay.h"
#include "support/FakePlatform.h"
#include "support/FakeSystemMonitors.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/MemorySettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace nolta;
using namespace nolta::testing;

namespace {

using Kind = SystemActivity::Kind;

struct SystemDisplayTest : ::testing::Test {
    LogCapture log;
    ManualClock clock;
    // Built on the clock, which therefore has to be declared before it.
    ManualMainQueue queue{clock};
    MemorySettings settings;
    FakeVolumeMonitor volume;
    FakeBacklightMonitor backlight;
    FakePowerMonitor power;
    // Declared last so that it is destroyed first, while the queue, settings and monitors it was
    // given still exist.
    std::shared_ptr<SystemDisplay> display;

    void start()
    {
        display = SystemDisplay::create({queue, settings, &volume, &backlight, &power});
        display->start();
    }
    // Each report comes from the monitor's thread and is taken on the main queue.
    void sendVolume(double level, bool muted = false)
    {
        volume.handlers.onVolume({level, muted});
        // Until the queue runs, the report only waits and the activity is still the previous one.
        queue.runPending();
    }
    void sendBrightness(double level)
    {
        backlight.handlers.onBrightness(level);
        queue.runPending();
    }
    // The percent goes up to 100 here, while SystemActivity::power takes a fraction: 64 here and
    // 0.64 there both read as "64 %".
    void sendPower(bool onCharger, double percent)
    {
        power.handlers.onPower({onCharger, percent});
        queue.runPending();
    }
    // Gives an optional so that a test can compare it with a Kind even when nothing shows: nullopt
    // equals no kind, so the expectation fails instead of reading an empty activity.
    std::optional<Kind> shown() const
    {
        const auto& a = display->activity();
        return a ? std::optional(a->kind) : std::nullopt;
    }
};

TEST_F(SystemDisplayTest, FirstValuesAreOnlyTheStartAndShowNothing)
{
    start();
    sendVolume(0.4);
    sendBrightness(0.7);
    sendPower(true, 64);
    EXPECT_FALSE(display->activity());
    // No task is left waiting, so no time to hide something was started either.
    EXPECT_EQ(queue.scheduledCount(), 0u);
    // The same value again (a sink event about something else) is no change either.
    sendVolume(0.4);
    sendBrightness(0.7);
    EXPECT_FALSE(display->activity());
}

TEST_F(SystemDisplayTest, AChangeShowsUntilOneAndAHalfSecondsAfterTheLastChange)
{
    start();
    sendVolume(0.4);
    sendVolume(0.5);
    ASSERT_EQ(shown(), Kind::volume);
    EXPECT_EQ(display->activity()->level, 0.5);
    queue.advance(1.0);
    // Taken at 1.0 s, so the showing now ends at 2.5 s: it is still there at 2.49 and gone at 2.5.
    // With the first change's time it would have ended at 1.5.
    sendVolume(0.6);  // restarts the time
    queue.advance(1.49);
    EXPECT_EQ(shown(), Kind::volume);
    EXPECT_EQ(display->activity()->level, 0.6);
    queue.advance(0.01);
    EXPECT_FALSE(display->activity());
    EXPECT_EQ(queue.scheduledCount(), 0u);
}

TEST_F(SystemDisplayTest, ALevelChangeWhileItShowsLeavesWhatFollowsTheShowingAlone)
{
    start();
    sendVolume(0.4);
    sendVolume(0.5);
    int notified = 0;
    // Reading showing() in the first function is what ties the second one to it. Only the end of
    // the showing may call it, not a new level or another kind.
    withObservationTracking([&] { (void)display->showing(); }, [&] { ++notified; });
    sendVolume(0.6);
    // The first brightness is only a starting value; the next one is the change that takes the
    // volume's place.
    sendBrightness(0.3);
    sendBrightness(0.4);  // another kind is no change of the showing either
    EXPECT_EQ(notified, 0);
    queue.advance(SystemDisplay::shownFor);
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(display->showing());
}

TEST_F(SystemDisplayTest, AVolumeFoundAgainWhenTheServerIsBackIsOnlyWhereItStartsFrom)
{
    start();
    // A start report sets the value to compare with, so the single 0.4 that follows is already a
    // change.
    volume.handlers.onStart({0.3, false});
    queue.runPending();
    sendVolume(0.4);
    queue.advance(SystemDisplay::shownFor);
    // Taken as an ordinary report, the step from 0.4 to 1.0 would show.
    volume.handlers.onStart({1.0, false});  // a new server, at its own volume
    queue.runPending();
    EXPECT_FALSE(display->activity());
    sendVolume(0.4);  // the same as before the restart, but a change on this server
    EXPECT_EQ(shown(), Kind::volume);
}

// Reports that come faster than the main queue takes them (a dragged slider) wait as one: one task on the
// queue, and what shows is what each report taken alone would have left.
TEST_F(SystemDisplayTest, ReportsWaitingTogetherAreTakenInOneTaskAsIfOneByOne)
{
    struct Report {
        double level;
        bool muted = false;
        // Chooses onStart instead of onVolume, which moves the starting value without showing
        // anything.
        bool start = false;
    };
    struct Case {
        const char* name;
        std::vector<Report> waiting;  // after a start at 0.4
        std::optional<double> shownLevel;
        // Shows which value the display compares with after the batch. It is set in each case,
        // since the loop reads it unconditionally.
        std::optional<double> noChangeAfter;  // a report then that is no change
    };
    // Comparing only the last report with the start would miss cases. "There and back" ends at
    // 0.4, where it began, yet shows 0.4 because 0.5 was a change on the way. With only a server
    // back, 0.5 becomes the new starting value and nothing shows.
    const std::vector<Case> cases{
        {"a drag", {{0.5}, {0.6}, {0.7}}, 0.7, 0.7},
        {"there and back", {{0.5}, {0.4}}, 0.4, 0.4},
        {"muted and back", {{0.4, true}, {0.4}}, 0.4, 0.4},
        {"a server back in between", {{0.5}, {1.0, false, true}, {0.6}}, 0.6, 0.6},
        {"only a server back", {{0.5, false, true}}, std::nullopt, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        volume.handlers.onStart({0.4, false});
        queue.runPending();
        for (const auto& r : c.waiting) {
            (r.start ? volume.handlers.onStart : volume.handlers.onVolume)({r.level, r.muted});
        }
        // The start at 0.4 left no task behind, so this one task stands for the whole batch, even
        // for three reports.
        EXPECT_EQ(queue.scheduledCount(), 1u);
        queue.runPending();
        if (c.shownLevel) {
            ASSERT_EQ(shown(), Kind::volume);
            EXPECT_EQ(display->activity()->level, *c.shownLevel);
            EXPECT_FALSE(display->activity()->muted);
        } else {
            EXPECT_FALSE(display->activity());
        }
        // Lets the activity run out first, so that anything showing after the next report could
        // only come from that report.
        queue.advance(SystemDisplay::shownFor);
        sendVolume(*c.noChangeAfter);
        EXPECT_FALSE(display->activity());
        // Each case needs a new display without a known volume; the monitors, queue and settings
        // are shared by all cases.
        display->stop();
        display.reset();
    }
}

TEST_F(SystemDisplayTest, MutingIsAChangeOfItsOwn)
{
    start();
    sendVolume(0.4);
    // The level stays at 0.4, so only the muted flag can make this a change.
    sendVolume(0.4, true);
    ASSERT_EQ(shown(), Kind::volume);
    EXPECT_TRUE(display->activity()->muted);
    EXPECT_EQ(display->activity()->accessibleName(), "Ton aus");
}

TEST_F(SystemDisplayTest, TheNewestChangeWinsWithItsOwnTime)
{
    start();
    sendVolume(0.4);
    sendBrightness(0.7);
    // All three kinds now have their starting value, so each later report that differs shows.
    sendPower(false, 64);
    sendVolume(0.5);
    queue.advance(1.0);
    // Replaces the volume at 1.0 s and runs until 2.5. The volume's own end at 1.5 must not take
    // the brightness away, which is checked at 2.0.
    sendBrightness(0.8);
    ASSERT_EQ(shown(), Kind::brightness);
    queue.advance(1.0);  // past the volume's time, within the brightness's
    EXPECT_EQ(shown(), Kind::brightness);
    // Power stays for 2 s, longer than the 1.5 of the other two: after 1.99 it still shows, and
    // 0.01 later it is gone.
    sendPower(true, 64);
    ASSERT_EQ(shown(), Kind::power);
    queue.advance(1.99);
    EXPECT_EQ(shown(), Kind::power);
    queue.advance(0.01);
    EXPECT_FALSE(display->activity());
}

TEST_F(SystemDisplayTest, PowerShowsOnPlugAndUnplugOnlyAndItsPercentMovesWhileItShows)
{
    start();
    sendPower(false, 64);
    sendPower(false, 63);  // a percent alone
    EXPECT_FALSE(display->activity());
    sendPower(true, 63);
    ASSERT_EQ(shown(), Kind::power);
    EXPECT_EQ(display->activity()->accessibleName(), "Lädt, 63 %");
    queue.advance(1.5);
    // The plug came at 0 s and this percent at 1.5. The showing still ends at 2.0; if the percent
    // restarted the time, it would last until 3.5.
    sendPower(true, 64);  // updates, without more time
    EXPECT_EQ(display->activity()->accessibleName(), "Lädt, 64 %");
    queue.advance(0.5);
    EXPECT_FALSE(display->activity());
    // The percent is the same as before, so it is the charger alone that makes this show.
    sendPower(false, 64);
    ASSERT_EQ(shown(), Kind::power);
    EXPECT_EQ(display->activity()->accessibleName(), "Akku, 64 %");
}

TEST_F(SystemDisplayTest, APercentDoesNotTakeTheVolumesPlace)
{
    start();
    sendPower(false, 64);
    sendVolume(0.4);
    sendVolume(0.5);
    // A new percent only updates a power activity that already shows; here the volume shows and
    // has to stay.
    sendPower(false, 63);
    EXPECT_EQ(shown(), Kind::volume);
}

TEST_F(SystemDisplayTest, TheOpenedNotchShowsNoneAndKeepsNoneForLater)
{
    start();
    sendVolume(0.4);
    sendVolume(0.5);
    display->setNotchOpen(true);
    EXPECT_FALSE(display->activity());
    // Opening also takes back the task that would have hidden the activity, not just the activity.
    EXPECT_EQ(queue.scheduledCount(), 0u);
    sendVolume(0.6);
    EXPECT_FALSE(display->activity());
    // Closing brings back neither the 0.5 that was showing nor the 0.6 reported while open.
    display->setNotchOpen(false);
    EXPECT_FALSE(display->activity());
    // The change made while open is where the next one starts from.
    sendVolume(0.6);
    EXPECT_FALSE(display->activity());
    sendVolume(0.7);
    EXPECT_EQ(shown(), Kind::volume);
}

TEST_F(SystemDisplayTest, EachActivityHasItsSettingOnByDefault)
{
    start();
    for (Kind kind : {Kind::volume, Kind::brightness, Kind::power}) {
        EXPECT_TRUE(display->shows(kind));
    }
    sendVolume(0.4);
    sendVolume(0.5);
    display->setShows(Kind::volume, false);  // hides it at once
    EXPECT_FALSE(display->activity());
    // The choice is stored as text at once, without waiting for stop().
    EXPECT_EQ(settings.stored.at("volumeActivity"), "false");
    sendVolume(0.6);
    EXPECT_FALSE(display->activity());
    // The other kinds go on showing while the volume is switched off.
    sendBrightness(0.1);
    sendBrightness(0.2);
    EXPECT_EQ(shown(), Kind::brightness);

    // The setting survives a start.
    display->stop();
    // The new display gets the same settings object, and it is asked before start(), so the answer
    // can only come from what was stored.
    display = SystemDisplay::create({queue, settings, &volume, &backlight, &power});
    EXPECT_FALSE(display->shows(Kind::volume));
    EXPECT_TRUE(display->shows(Kind::brightness));
}

TEST_F(SystemDisplayTest, AMonitorWithoutItsServiceIsLoggedOnceAndChangesNothingElse)
{
    start();
    power.handlers.onUnavailable("kein UPower");
    // Both reports wait before the queue runs, and still only one line may reach the log.
    power.handlers.onUnavailable("kein UPower");
    queue.runPending();
    EXPECT_TRUE(display->unavailable(Kind::power));
    EXPECT_FALSE(display->unavailable(Kind::volume));
    sendVolume(0.4);
    sendVolume(0.5);
    EXPECT_EQ(shown(), Kind::volume);
    const auto lines = log.lines();
    // Counts lines equal to the full text, so a changed wording fails here as well.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Strom: nicht verfügbar, kein UPower"), 1);
}

TEST_F(SystemDisplayTest, StopEndsTheMonitorsAndReportsStillOnTheirWayDoNothing)
{
    start();
    sendVolume(0.4);
    // A copy of the handler stands for a report that a monitor's thread is just delivering. It can
    // still be called after the display has been destroyed, so it must neither keep the display
    // alive nor reach into it.
    auto late = volume.handlers.onVolume;
    display->stop();
    EXPECT_EQ(volume.stopped, 1);
    EXPECT_EQ(backlight.stopped, 1);
    EXPECT_EQ(power.stopped, 1);
    display.reset();
    late({0.9, false});
    queue.runPending();  // the display is gone: nothing runs
}

TEST(SystemDisplayInTheNotchTest, TheClosedNotchWidensWhileAnActivityShowsAndTheMusicComesBack)
{
    LogCapture log;
    FakePlatform fx;
    fx.settings.stored = {{"welcomed", "true"}, {"autostartConfigured", "true"}};
    auto controller = NotchController::create(fx.platform());
    controller->start();
    fx.queue.runPending();
    const auto& model = *controller->model();
    auto volume = [&](double level) {
        fx.volumeMonitor.handlers.onVolume({level, false});
        fx.queue.runPending();
    };
    volume(0.4);
    // The flares make up 12 of this width. The activity adds 56, which gives 258.
    EXPECT_EQ(fx.panels.sensor.frame.width(), 202);  // 190 and the flares
    volume(0.5);
    ASSERT_NE(model.systemActivity(), nullptr);
    // As wide as for the live activity: 190 + 2 × (24 + 4), plus the flares.
    EXPECT_EQ(fx.panels.sensor.frame.width(), 258);
    fx.queue.advance(SystemDisplay::shownFor);
    EXPECT_EQ(model.systemActivity(), nullptr);
    EXPECT_EQ(fx.panels.sensor.frame.width(), 202);

    // While music plays, the activity takes the live activity's place and hands it back.
    controller->nowPlaying()->setTitle("Song");
    controller->nowPlaying()->setIsPlaying(true);
    fx.queue.runPending();
    volume(0.6);
    EXPECT_NE(model.systemActivity(), nullptr);
    // The live activity stays active underneath, so the music comes back without a new report from
    // the player.
    EXPECT_TRUE(model.liveActivityActive());
    fx.queue.advance(SystemDisplay::shownFor);
    EXPECT_EQ(model.systemActivity(), nullptr);
    EXPECT_TRUE(model.liveActivityActive());
    // Both activities need the same width, so the width alone can't tell which one shows; the
    // checks on the model do that.
    EXPECT_EQ(fx.panels.sensor.frame.width(), 258);

    // Opening hides it.
    volume(0.7);
    controller->open();
    // No time has passed since the change to 0.7, so it is the opening that hides it.
    EXPECT_EQ(model.systemActivity(), nullptr);
    controller->stop();
    EXPECT_EQ(fx.volumeMonitor.stopped, 1);
}

struct LevelCase {
    SystemActivity activity;
    const char* symbol;
    // The bar ends at 1 and is empty when muted: a volume of 1.5 fills it to 1.0, while the name
    // still says 150 %.
    double fill;
    // Set for a volume of 1.5, but not at exactly 1.0 and not while muted.
    bool overdriven;
    const char* name;
};

TEST(SystemActivityTest, LevelsToSymbolsBarsAndNames)
{
    // The volume rows sit on both sides of each symbol's limit: 0.004 and 0.01, 0.33 and 0.34,
    // 0.66 and 0.67. At 0.004 the name and symbol already count as zero, but the bar keeps the
    // exact level.
    const LevelCase cases[] = {
        {SystemActivity::volume(0, false), "speaker.wave.0.fill", 0, false, "Lautstärke 0 %"},
        {SystemActivity::volume(0.004, false), "speaker.wave.0.fill", 0.004, false, "Lautstärke 0 %"},
        {SystemActivity::volume(0.01, false), "speaker.wave.1.fill", 0.01, false, "Lautstärke 1 %"},
        {SystemActivity::volume(0.33, false), "speaker.wave.1.fill", 0.33, false, "Lautstärke 33 %"},
        {SystemActivity::volume(0.34, false), "speaker.wave.2.fill", 0.34, false, "Lautstärke 34 %"},
        {SystemActivity::volume(0.40, false), "speaker.wave.2.fill", 0.40, false, "Lautstärke 40 %"},
        {SystemActivity::volume(0.66, false), "speaker.wave.2.fill", 0.66, false, "Lautstärke 66 %"},
        {SystemActivity::volume(0.67, false), "speaker.wave.3.fill", 0.67, false, "Lautstärke 67 %"},
        {SystemActivity::volume(1.0, false), "speaker.wave.3.fill", 1.0, false, "Lautstärke 100 %"},
        {SystemActivity::volume(1.5, false), "speaker.wave.3.fill", 1.0, true, "Lautstärke 150 %"},
        {SystemActivity::volume(0.4, true), "speaker.slash.fill", 0, false, "Ton aus"},
        {SystemActivity::volume(1.5, true), "speaker.slash.fill", 0, false, "Ton aus"},
        {SystemActivity::brightness(0.7), "sun.max.fill", 0.7, false, "Helligkeit 70 %"},
        {SystemActivity::brightness(0), "sun.max.fill", 0, false, "Helligkeit 0 %"},
        {SystemActivity::power(0.64, true), "battery", 0.64, false, "Lädt, 64 %"},
        {SystemActivity::power(0.64, false), "battery", 0.64, false, "Akku, 64 %"},
        {SystemActivity::power(1.0, true), "battery", 1.0, false, "Lädt, 100 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.activity.symbolName(), c.symbol);
        EXPECT_DOUBLE_EQ(c.activity.barFill(), c.fill);
        EXPECT_EQ(c.activity.overdriven(), c.overdriven);
        EXPECT_EQ(c.activity.accessibleName(), c.name);
    }
}

}  // namespace
