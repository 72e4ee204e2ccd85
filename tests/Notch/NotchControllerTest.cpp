#include "Audio/AudioSpectrum.h"
#include "Audio/TapSupervisor.h"
#include "Music/NowPlaying.h"
#include "Notch/NotchController.h"
#include "Shelf/ShelfStore.h"
#include "support/FakePlatform.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

using namespace nolta;
using namespace nolta::testing;

namespace {

// 1440 × 900 screen, virtual notch 190 × 24: the closed hover zone is x 615..825, y 874..920; the open hit
// rectangle is x 312..1128, y 716..920.
constexpr Point onNotch{720, 895};
constexpr Point insideSheet{720, 760};
constexpr Point farAway{100, 100};

class NotchControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.settings.stored = {{"welcomed", "true"}, {"autostartConfigured", "true"}};
        fx.pointer.at = farAway;
    }

    std::shared_ptr<NotchController> started()
    {
        auto c = NotchController::create(fx.platform());
        c->start();
        fx.queue.runPending();
        return c;
    }

    void moveTo(Point p, MouseEventKind kind = MouseEventKind::MouseMoved)
    {
        fx.pointer.at = p;
        fx.monitors.deliver(kind);
    }

    bool isOpen() const { return controller->model()->isOpen(); }

    LogCapture log;  // the tap's lines go to a private log, never the user's
    FakePlatform fx;
    std::shared_ptr<NotchController> controller;
};

TEST_F(NotchControllerTest, OpensOnTheFirstMoveIntoTheHoverZoneWithOneHapticTick)
{
    controller = started();
    moveTo({500, 895});  // beside the zone
    EXPECT_FALSE(isOpen());

    moveTo(onNotch);
    EXPECT_TRUE(isOpen());
    EXPECT_FALSE(fx.panels.notch.inputTransparent);
    EXPECT_TRUE(controller->isPolling());
    moveTo({720, 919.5});  // pushed against the top edge, still inside
    EXPECT_EQ(fx.haptics.ticks, 1);

    moveTo(farAway);
    fx.queue.advance(0.2);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(fx.panels.notch.inputTransparent);
    EXPECT_EQ(fx.haptics.ticks, 1);  // none on closing
    EXPECT_EQ(fx.queue.activeTimerCount(), 0u) << "nothing may tick while closed";

    controller->model()->setHapticsEnabled(false);
    moveTo(onNotch);
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(fx.haptics.ticks, 1);
}

TEST_F(NotchControllerTest, ClosesTwoTenthsAfterTheFirstEvaluationOutsideAndIsNotPostponed)
{
    controller = started();
    moveTo(onNotch);

    // Out and back within 0.1 s: stays open.
    moveTo(farAway);
    fx.queue.advance(0.1);
    moveTo(insideSheet);
    fx.queue.advance(1.0);
    EXPECT_TRUE(isOpen());
    EXPECT_FALSE(controller->hasPendingClose());

    // Out for good, with more events outside: still closes 0.2 s after the first.
    moveTo(farAway);
    fx.queue.advance(0.1);
    moveTo({90, 90});
    fx.queue.advance(0.09);
    moveTo({80, 80});
    EXPECT_TRUE(isOpen());
    fx.queue.advance(0.01);
    EXPECT_FALSE(isOpen());
}

TEST_F(NotchControllerTest, PollEvaluatesWithoutPointerEvents)
{
    controller = started();
    moveTo(onNotch);
    fx.pointer.at = farAway;  // moved without an event reaching us
    fx.queue.advance(0.2);    // the poll finds it outside
    EXPECT_TRUE(isOpen());
    fx.queue.advance(0.2);
    EXPECT_FALSE(isOpen());
}

TEST_F(NotchControllerTest, APointerTheDisplaySystemCannotSeeIsOutsideEveryZone)
{
    controller = started();
    // Never opens, and a press there never holds.
    fx.pointer.at.reset();
    fx.monitors.deliver(MouseEventKind::MouseMoved);
    EXPECT_FALSE(isOpen());

    // Left onto a window of another display system: the poll finds it gone and the close follows 0.2 s
    // later, within 0.4 s without a single pointer event.
    moveTo(onNotch);
    fx.pointer.at.reset();
    fx.queue.advance(0.2);
    EXPECT_TRUE(controller->hasPendingClose());
    fx.queue.advance(0.2);
    EXPECT_FALSE(isOpen());

    // The window's own leave, delivered as a move, closes 0.2 s after it; a held press from nowhere holds nothing.
    moveTo(onNotch);
    fx.pointer.buttons = 1;
    fx.pointer.at.reset();
    fx.monitors.deliver(MouseEventKind::LeftMouseDown);
    fx.monitors.deliver(MouseEventKind::MouseMoved);
    fx.queue.advance(0.2);
    EXPECT_FALSE(isOpen());
}

TEST_F(NotchControllerTest, TheNotchWindowIsTheClosedNotchWhileClosedAndFullFromOpeningUntilTheSheetHasSettled)
{
    controller = started();
    const Rect full(720 - 442, 900 - 214, 884, 214);
    const Rect closed(720 - 101, 876, 202, 24);
    ASSERT_EQ(fx.panels.notch.frame, closed);

    // Full size before the model opens, so the opening sheet is never cut.
    std::optional<Rect> frameWhenOpened;
    withObservationTracking([this] { (void)controller->model()->isOpen(); },
                            [this, &frameWhenOpened] { frameWhenOpened = fx.panels.notch.frame; });
    moveTo(onNotch);
    EXPECT_EQ(frameWhenOpened, full);
    EXPECT_FALSE(fx.panels.notch.inputTransparent);

    // Closed: full for 0.7 s more while the sheet shrinks, then the closed notch.
    moveTo(farAway);
    fx.queue.advance(0.2);
    ASSERT_FALSE(isOpen());
    fx.queue.advance(0.69);
    EXPECT_EQ(fx.panels.notch.frame, full);
    fx.queue.advance(0.01);
    EXPECT_EQ(fx.panels.notch.frame, closed);

    // Reopened while shrinking: stays full.
    moveTo(onNotch);
    moveTo(farAway);
    fx.queue.advance(0.2 + 0.3);
    moveTo(onNotch);
    fx.queue.advance(2.0);
    EXPECT_EQ(fx.panels.notch.frame, full);

    // The live activity widens the closed window with the sensor, but never cuts a shrinking sheet short.
    moveTo(farAway);
    fx.queue.advance(0.2);
    auto& nowPlaying = *controller->nowPlaying();
    nowPlaying.setTitle("Song");
    nowPlaying.setIsPlaying(true);
    fx.queue.runPending();
    EXPECT_EQ(fx.panels.notch.frame, full);
    fx.queue.advance(0.7);
    EXPECT_EQ(fx.panels.notch.frame, Rect(720 - 129, 876, 258, 24));
    nowPlaying.setIsPlaying(false);
    fx.queue.runPending();
    EXPECT_EQ(fx.panels.notch.frame, closed);

    // A screen change places the closed window on the new screen.
    fx.screens.list = {FakeScreens::plain({0, 0, 1920, 1080}, 32)};
    FakeAppEvents::fire(fx.appEvents.screenChanged);
    EXPECT_EQ(fx.panels.notch.frame, Rect(960 - 101, 1048, 202, 32));
}

// Where the pointer is known only over Nolta's own windows, the notch window watches the zone that decides.
TEST_F(NotchControllerTest, TheNotchWindowWatchesTheHoverZoneWhileClosedAndTheHitRectWhileOpen)
{
    controller = started();
    const Rect hoverZone(615, 874, 210, 46);
    const Rect hitRect(312, 716, 816, 204);
    EXPECT_EQ(fx.panels.notch.pointerArea, hoverZone);

    moveTo(onNotch);
    EXPECT_EQ(fx.panels.notch.pointerArea, hitRect);
    // At the close, not once the sheet has shrunk: the closed zone decides from then on.
    moveTo(farAway);
    fx.queue.advance(0.2);
    ASSERT_FALSE(isOpen());
    EXPECT_EQ(fx.panels.notch.pointerArea, hoverZone);

    auto& nowPlaying = *controller->nowPlaying();
    nowPlaying.setTitle("Song");
    nowPlaying.setIsPlaying(true);
    fx.queue.advance(1.0);
    EXPECT_EQ(fx.panels.notch.pointerArea, Rect(720 - 133, 874, 266, 46));

    fx.screens.list = {FakeScreens::plain({0, 0, 1920, 1080}, 32)};
    FakeAppEvents::fire(fx.appEvents.screenChanged);
    ASSERT_TRUE(fx.panels.notch.pointerArea);
    EXPECT_EQ(fx.panels.notch.pointerArea->maxY(), 1080 + 20);
}

// A window kept at the largest frame's width and left edge stays put only if nothing it is given reaches
// beyond: closed, open, with the live activity, on another screen.
TEST_F(NotchControllerTest, TheNotchWindowsLargestFrameSpansEveryFrameAndZoneItIsGiven)
{
    controller = started();
    const auto spanned = [this](const char* when) {
        const PanelRecord& notch = fx.panels.notch;
        ASSERT_TRUE(notch.largestFrame && notch.pointerArea) << when;
        for (const Rect& rect : {notch.frame, *notch.pointerArea}) {
            EXPECT_LE(notch.largestFrame->minX(), rect.minX()) << when;
            EXPECT_GE(notch.largestFrame->maxX(), rect.maxX()) << when;
        }
        EXPECT_EQ(notch.largestFrame->maxY(), notch.frame.maxY()) << when;
    };
    EXPECT_EQ(fx.panels.notch.largestFrame, Rect(720 - 442, 900 - 214, 884, 214));
    spanned("closed");
    moveTo(onNotch);
    spanned("open");
    auto& nowPlaying = *controller->nowPlaying();
    nowPlaying.setTitle("Song");
    nowPlaying.setIsPlaying(true);
    moveTo(farAway);
    fx.queue.advance(1.0);
    spanned("closed with the live activity");

    fx.screens.list = {FakeScreens::plain({0, 0, 1920, 1080}, 32)};
    FakeAppEvents::fire(fx.appEvents.screenChanged);
    spanned("on another screen");
    EXPECT_EQ(fx.panels.notch.largestFrame->midX(), 960);
}

TEST_F(NotchControllerTest, HeldPressThatBeganInsideKeepsItOpen)
{
    controller = started();
    moveTo(onNotch);
    moveTo(insideSheet, MouseEventKind::LeftMouseDown);
    fx.pointer.buttons = 1;
    moveTo(farAway, MouseEventKind::LeftMouseDragged);
    fx.queue.advance(5.0);
    EXPECT_TRUE(isOpen());

    fx.pointer.buttons = 0;
    moveTo(farAway, MouseEventKind::LeftMouseUp);
    fx.queue.advance(0.19);
    EXPECT_TRUE(isOpen());
    fx.queue.advance(0.01);
    EXPECT_FALSE(isOpen());

    // A press that began outside the sheet holds nothing.
    moveTo(onNotch);
    moveTo(farAway, MouseEventKind::LeftMouseDown);
    fx.pointer.buttons = 1;
    fx.queue.advance(0.2);
    EXPECT_FALSE(isOpen());
}

TEST_F(NotchControllerTest, MenuDropTargetAndPinKeepItOpen)
{
    controller = started();
    moveTo(onNotch);

    FakeAppEvents::fire(fx.appEvents.menuBegan);
    moveTo(farAway);
    fx.queue.advance(3.0);
    EXPECT_TRUE(isOpen());
    FakeAppEvents::fire(fx.appEvents.menuEnded);  // evaluates at once
    EXPECT_TRUE(controller->hasPendingClose());
    fx.queue.advance(0.2);
    EXPECT_FALSE(isOpen());

    moveTo(onNotch);
    controller->model()->setIsDropTargeted(true);
    moveTo(farAway);
    fx.queue.advance(3.0);
    EXPECT_TRUE(isOpen());
    controller->model()->setIsDropTargeted(false);
    fx.queue.advance(0.4);  // the next poll decides again
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(controller->model()->isDropTargeted());
}

TEST_F(NotchControllerTest, OpenNotificationPinsAndCloseNotificationUnpins)
{
    controller = started();
    fx.notifications.post("de.vexa.nolta.open");
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(controller->isPinned());
    moveTo({50, 50});
    fx.queue.advance(5.0);
    EXPECT_TRUE(isOpen());

    // Open again while open: only pins and cancels a pending close.
    fx.notifications.post("de.vexa.nolta.close");
    moveTo(onNotch);
    moveTo(farAway);
    EXPECT_TRUE(controller->hasPendingClose());
    fx.notifications.post("de.vexa.nolta.open");
    EXPECT_FALSE(controller->hasPendingClose());
    fx.queue.advance(1.0);
    EXPECT_TRUE(isOpen());

    // Close with the pointer inside; the next movement inside reopens.
    moveTo(onNotch);
    fx.notifications.post("de.vexa.nolta.close");
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(controller->isPinned());
    moveTo(onNotch);
    EXPECT_TRUE(isOpen());

    // Close while closed only unpins.
    moveTo(farAway);
    fx.queue.advance(0.2);
    fx.notifications.post("de.vexa.nolta.close");
    EXPECT_FALSE(isOpen());
}

TEST_F(NotchControllerTest, ToggleNotificationOpensPinnedOrCloses)
{
    controller = started();
    moveTo(farAway);
    for (int round = 0; round < 3; ++round) {
        fx.notifications.post("de.vexa.nolta.toggle");
        EXPECT_TRUE(isOpen());
        EXPECT_TRUE(controller->isPinned());
        fx.queue.advance(5.0);
        EXPECT_TRUE(isOpen()) << "a pinned notch stays open away from the pointer";
        fx.notifications.post("de.vexa.nolta.toggle");
        EXPECT_FALSE(isOpen());
        EXPECT_FALSE(controller->isPinned());
    }
    // Opened by the pointer, a toggle closes it.
    moveTo(onNotch);
    ASSERT_TRUE(isOpen());
    fx.notifications.post("de.vexa.nolta.toggle");
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(fx.notifications.foldings["de.vexa.nolta.toggle"].toggles, true);
}

TEST_F(NotchControllerTest, CloseNotificationCancelsThePendingClose)
{
    controller = started();
    moveTo(onNotch);
    moveTo(farAway);
    ASSERT_TRUE(controller->hasPendingClose());
    fx.queue.advance(0.1);
    fx.notifications.post("de.vexa.nolta.close");
    EXPECT_FALSE(isOpen());

    // Reopened within the 0.2 s: the close scheduled before must not shut it under the pointer.
    moveTo(onNotch);
    fx.queue.advance(1.0);
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(fx.haptics.ticks, 2);
}

TEST_F(NotchControllerTest, ClickAloneAndStaleOrNonFileDragsNeverOpen)
{
    fx.pointer.at = onNotch;  // already there before start
    controller = started();
    fx.monitors.deliver(MouseEventKind::LeftMouseDown);
    fx.monitors.deliver(MouseEventKind::LeftMouseUp);
    EXPECT_FALSE(isOpen());

    // A drag whose data did not change since the press (a window or text dragged along).
    fx.monitors.deliver(MouseEventKind::LeftMouseDown);
    fx.monitors.deliver(MouseEventKind::LeftMouseDragged);
    EXPECT_FALSE(isOpen());

    // A fresh drag of text, and one that publishes no types.
    fx.drags.beginDrag({"text/plain", "UTF8_STRING"});
    fx.monitors.deliver(MouseEventKind::LeftMouseDragged);
    fx.drags.beginDrag({});
    fx.monitors.deliver(MouseEventKind::LeftMouseDragged);
    EXPECT_FALSE(isOpen());

    // A fresh file drag opens.
    fx.drags.beginDrag({"text/plain", "text/uri-list"});
    fx.monitors.deliver(MouseEventKind::LeftMouseDragged);
    EXPECT_TRUE(isOpen());
}

TEST_F(NotchControllerTest, SensorDragEnterOpensAndOnlyCancelsAPendingCloseWhenOpen)
{
    controller = started();
    fx.panels.sensorOnEnter();
    EXPECT_TRUE(isOpen());
    moveTo(farAway);
    EXPECT_TRUE(controller->hasPendingClose());
    fx.panels.sensorOnEnter();
    EXPECT_FALSE(controller->hasPendingClose());
    EXPECT_EQ(fx.haptics.ticks, 1);
}

TEST_F(NotchControllerTest, StartCreatesPlacesAndShowsTheWindowsAndStopRemovesMonitorsInOrder)
{
    fx.monitors.refuseGlobal = true;  // a refused monitor is simply not recorded
    controller = started();
    EXPECT_EQ(fx.panels.creationOrder,
              (std::vector<std::string>{"notch", "root view", "sensor", "edgeLight", "edge-light view"}));
    EXPECT_EQ(fx.views.rootViewPanel, fx.panels.notch.panel);
    EXPECT_EQ(fx.views.rootViewInputs.model, controller->model());
    EXPECT_EQ(fx.views.rootViewInputs.nowPlaying, controller->nowPlaying());
    EXPECT_EQ(fx.views.rootViewInputs.camera, controller->camera());
    EXPECT_EQ(fx.views.rootViewInputs.cameraPrivacySettings, &fx.cameraPrivacySettings);
    EXPECT_EQ(fx.views.rootViewInputs.screens, &fx.screens);
    EXPECT_EQ(fx.views.edgeLightViewPanel, fx.panels.edgeLight.panel);
    EXPECT_EQ(fx.views.edgeLightColor, (Color{1.0, 0.96, 0.9, 1.0}));
    // The sensor takes the closed shape at whatever size it has: flares of 6 reaching 6 down, corners of 10.
    ASSERT_TRUE(fx.panels.sensor.shape);
    const auto sensorShape = fx.panels.sensor.shape({202, 24});
    ASSERT_EQ(sensorShape.size(), 1u);
    EXPECT_EQ(sensorShape[0].start, (Point{0, 0}));
    EXPECT_EQ(sensorShape[0].segments.at(0).to, (Point{6, 6}));
    EXPECT_EQ(sensorShape[0].segments.at(1).to, (Point{6, 14}));
    EXPECT_EQ(sensorShape[0].segments.at(2).to, (Point{16, 24}));
    // Closed, the notch window is the closed notch, like the sensor.
    EXPECT_EQ(fx.panels.notch.frame, Rect(720 - 101, 876, 202, 24));
    EXPECT_EQ(fx.panels.edgeLight.frame, Rect(0, 0, 1440, 900));
    EXPECT_EQ(fx.panels.sensor.frame, Rect(720 - 101, 876, 202, 24));
    EXPECT_EQ(fx.panels.sensor.redisplays, std::vector<bool>{false});
    EXPECT_TRUE(fx.panels.notch.visible && fx.panels.sensor.visible);
    EXPECT_FALSE(fx.panels.edgeLight.visible);
    EXPECT_TRUE(fx.panels.notch.inputTransparent);
    EXPECT_EQ(fx.monitors.installed.size(), 1u);

    // The local monitor still opens the notch.
    moveTo(onNotch);
    EXPECT_TRUE(isOpen());

    // A screen change re-runs the layout; the open notch closes first and the closed one moves at once.
    fx.screens.list = {FakeScreens::plain({0, 0, 1920, 1080}, 32)};
    FakeAppEvents::fire(fx.appEvents.screenChanged);
    EXPECT_EQ(controller->model()->geometry().notchSize, (Size{190, 32}));
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(fx.panels.notch.frame, Rect(960 - 101, 1048, 202, 32));
    EXPECT_EQ(fx.panels.sensor.frame, Rect(960 - 101, 1048, 202, 32));

    const auto tokens = fx.monitors.installed;
    controller->stop();
    EXPECT_TRUE(fx.monitors.installed.empty());
    EXPECT_EQ(fx.monitors.removed.size(), tokens.size());
}

ScreenInfo named(ScreenInfo screen, const char* name)
{
    screen.name = name;
    return screen;
}

// The built-in screen is the main one; the external one lies to its right, higher than it.
const ScreenInfo builtIn = named(FakeScreens::plain({0, 0, 1440, 900}, 24), "eDP-1");
const ScreenInfo external = named(FakeScreens::plain({1440, 0, 1920, 1080}, 0), "HDMI-A-1");

TEST_F(NotchControllerTest, TheWindowsFollowTheChosenScreenThroughPluggingAndUnplugging)
{
    fx.settings.stored["screen"] = "HDMI-A-1";
    fx.screens.list = {builtIn, external};
    controller = started();
    const Rect onExternal(1440 + 960 - 101, 1080 - 24, 202, 24);
    const Rect onBuiltIn(720 - 101, 876, 202, 24);
    EXPECT_EQ(fx.panels.notch.frame, onExternal);
    EXPECT_EQ(fx.panels.sensor.frame, onExternal);
    EXPECT_EQ(fx.panels.edgeLight.frame, external.frame);
    EXPECT_EQ(fx.panels.notch.pointerArea, Rect(1440 + 960 - 105, 1080 - 26, 210, 46));

    const auto replug = [this](std::vector<ScreenInfo> screens) {
        fx.screens.list = std::move(screens);
        FakeAppEvents::fire(fx.appEvents.screenChanged);
    };
    for (int cycle = 0; cycle < 3; ++cycle) {
        // Unplugged while open: closed, and on the main screen at once, not after the sheet's 0.7 s.
        fx.pointer.at = Point{1440 + 960, 1070};
        fx.monitors.deliver(MouseEventKind::MouseMoved);
        ASSERT_TRUE(isOpen());
        replug({builtIn});
        EXPECT_FALSE(isOpen());
        EXPECT_EQ(fx.panels.notch.frame, onBuiltIn);
        EXPECT_EQ(fx.panels.sensor.frame, onBuiltIn);
        EXPECT_EQ(fx.panels.edgeLight.frame, builtIn.frame);
        EXPECT_EQ(fx.panels.notch.pointerArea, Rect(615, 874, 210, 46));
        fx.queue.advance(1.0);
        EXPECT_EQ(fx.panels.notch.frame, onBuiltIn) << "the cancelled shrink of the closing sheet came back";

        // Plugged in again: back on it.
        replug({builtIn, external});
        EXPECT_EQ(fx.panels.notch.frame, onExternal);
        EXPECT_EQ(fx.panels.edgeLight.frame, external.frame);
    }

    // A new position of the chosen screen moves the windows; another screen's change leaves them.
    ScreenInfo moved = external;
    moved.frame = moved.visibleFrame = {-1920, 0, 1920, 1080};
    replug({builtIn, moved});
    EXPECT_EQ(fx.panels.notch.frame, Rect(-960 - 101, 1080 - 24, 202, 24));
    const auto framesBefore = fx.panels.notch.redisplays.size();
    ScreenInfo bigger = builtIn;
    bigger.frame = bigger.visibleFrame = {0, 0, 2880, 1800};
    replug({bigger, moved});
    EXPECT_EQ(fx.panels.notch.frame, Rect(-960 - 101, 1080 - 24, 202, 24));
    EXPECT_GT(fx.panels.notch.redisplays.size(), framesBefore);

    // The setting applies at once, and is kept.
    controller->model()->setScreenSetting("main");
    fx.queue.runPending();
    EXPECT_EQ(fx.panels.notch.frame, Rect(1440 - 101, 1800 - 24, 202, 24));
    EXPECT_EQ(fx.settings.stored["screen"], "main");
    controller->model()->setScreenSetting("HDMI-A-1");
    fx.queue.runPending();
    EXPECT_EQ(fx.panels.notch.frame, Rect(-960 - 101, 1080 - 24, 202, 24));
}

TEST_F(NotchControllerTest, TheLogSaysWhichScreenTheNotchIsOnAtStartAndAfterEachChange)
{
    fx.settings.stored["screen"] = "HDMI-A-1";
    fx.screens.list = {builtIn, external};
    controller = started();
    FakeAppEvents::fire(fx.appEvents.screenChanged);  // nothing changed: nothing said
    fx.screens.list = {builtIn};
    FakeAppEvents::fire(fx.appEvents.screenChanged);
    fx.screens.list = {builtIn, external};
    FakeAppEvents::fire(fx.appEvents.screenChanged);
    controller->model()->setScreenSetting("main");
    fx.queue.runPending();

    std::vector<std::string> said;
    for (const auto& line : log.lines()) {
        if (line.rfind(NotchController::screenLogPrefix, 0) == 0) {
            said.push_back(line);
        }
    }
    EXPECT_EQ(said, (std::vector<std::string>{"Bildschirm der Notch: HDMI-A-1 (1920 × 1080)",
                                              "Bildschirm der Notch: eDP-1 (1440 × 900)",
                                              "Bildschirm der Notch: HDMI-A-1 (1920 × 1080)",
                                              "Bildschirm der Notch: eDP-1 (1440 × 900)"}));
}

TEST_F(NotchControllerTest, SensorFollowsTheClosedSizeWithoutALayout)
{
    controller = started();
    auto& nowPlaying = *controller->nowPlaying();
    nowPlaying.setTitle("Song");
    nowPlaying.setIsPlaying(true);
    fx.queue.runPending();
    // 190 + 2 × (24 + 4) = 246 wide, plus the flares.
    EXPECT_EQ(fx.panels.sensor.frame, Rect(720 - 129, 876, 258, 24));
    // The widened hover zone follows too.
    moveTo({720 - 128, 895});
    EXPECT_TRUE(isOpen());

    controller->model()->setLiveActivityEnabled(false);
    fx.queue.runPending();
    EXPECT_EQ(fx.panels.sensor.frame.width(), 202);
    nowPlaying.setIsPlaying(false);
    controller->model()->setLiveActivityEnabled(true);
    fx.queue.runPending();
    EXPECT_EQ(fx.panels.sensor.frame.width(), 202);
}

TEST_F(NotchControllerTest, AudioTapRunsWhileTheLiveActivityShowsAndStopsFourSecondsAfterIt)
{
    controller = started();
    auto& spectrum = *controller->spectrum();
    auto& nowPlaying = *controller->nowPlaying();
    auto stops = [&] {
        const auto lines = log.lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), "Tap gestoppt"));
    };
    // Time passes in tenths of a second while the tap hears noise, so the watchdog finds it healthy.
    std::vector<float> noise(2 * 4096);
    std::uint32_t seed = 1;
    for (float& sample : noise) {
        seed = seed * 1664525u + 1013904223u;
        sample = 0.3f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    auto play = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
            fx.queue.advance(0.1);
            fx.audioCapture.deliver(noise);
        }
    };
    EXPECT_EQ(fx.audioCapture.startCalls, 0);  // nothing plays
    EXPECT_EQ(fx.queue.activeTimerCount(), 0u);
    EXPECT_EQ(fx.views.rootViewInputs.spectrum, controller->spectrum());
    EXPECT_EQ(fx.views.rootViewInputs.clock, &fx.clock);

    // Music starts: the tap at once, and its watchdog.
    nowPlaying.setTitle("Song");
    nowPlaying.setIsPlaying(true);
    fx.queue.runPending();
    EXPECT_TRUE(spectrum.isRunning());
    EXPECT_TRUE(fx.audioCapture.running());
    EXPECT_TRUE(controller->tapSupervisor()->hasWatchdog());

    // A pause of 3 s keeps it; a pause of 5 s stops it after 4 s, with the watchdog.
    play(1);
    nowPlaying.setIsPlaying(false);
    play(3);
    nowPlaying.setIsPlaying(true);
    play(10);
    EXPECT_TRUE(spectrum.isRunning());
    EXPECT_EQ(fx.audioCapture.startCalls, 1);
    nowPlaying.setIsPlaying(false);
    play(3.9);
    EXPECT_TRUE(spectrum.isRunning());
    play(1.1);
    EXPECT_FALSE(spectrum.isRunning());
    EXPECT_FALSE(fx.audioCapture.running());
    EXPECT_FALSE(controller->tapSupervisor()->hasWatchdog());
    EXPECT_EQ(fx.queue.activeTimerCount(), 0u);
    EXPECT_EQ(stops(), 1);

    // Resumed: a new tap. The setting turned off narrows the notch at once and stops the tap 4 s later.
    nowPlaying.setIsPlaying(true);
    fx.queue.runPending();
    EXPECT_EQ(fx.audioCapture.startCalls, 2);
    controller->model()->setLiveActivityEnabled(false);
    fx.queue.runPending();
    EXPECT_EQ(fx.panels.sensor.frame.width(), 202);
    play(3.9);
    EXPECT_TRUE(spectrum.isRunning());
    play(0.2);
    EXPECT_FALSE(spectrum.isRunning());
    EXPECT_EQ(stops(), 2);

    // The stop sequence ends a running tap at once, and its watchdog.
    controller->model()->setLiveActivityEnabled(true);
    fx.queue.runPending();
    EXPECT_TRUE(spectrum.isRunning());
    controller->stop();
    EXPECT_FALSE(spectrum.isRunning());
    EXPECT_FALSE(fx.audioCapture.running());
    EXPECT_EQ(stops(), 3);
    EXPECT_EQ(fx.queue.activeTimerCount(), 0u);
}

TEST_F(NotchControllerTest, RingLightWindowShowsAtOnceAndGoesSevenTenthsAfterOff)
{
    controller = started();
    fx.notifications.post("de.vexa.nolta.ringlight");
    fx.queue.runPending();
    EXPECT_TRUE(controller->model()->ringLightOn());
    EXPECT_TRUE(fx.panels.edgeLight.visible);

    // Off and on again within 0.7 s: the window stays.
    fx.notifications.post("de.vexa.nolta.ringlight");
    fx.queue.advance(0.5);
    fx.notifications.post("de.vexa.nolta.ringlight");
    fx.queue.advance(1.0);
    EXPECT_TRUE(fx.panels.edgeLight.visible);
    EXPECT_EQ(fx.panels.edgeLight.hideCount, 0);

    fx.notifications.post("de.vexa.nolta.ringlight");
    fx.queue.advance(0.69);
    EXPECT_TRUE(fx.panels.edgeLight.visible);
    fx.queue.advance(0.01);
    EXPECT_FALSE(fx.panels.edgeLight.visible);
}

TEST_F(NotchControllerTest, CameraRunsFromTheDelayAfterOpeningUntilTheClose)
{
    using Status = Camera::Status;
    controller = started();
    const auto& camera = *controller->camera();
    auto& device = *fx.camera;
    auto settle = [&] {
        fx.cameraQueue->runAll();
        fx.queue.runPending();
    };

    moveTo(onNotch);
    fx.queue.advance(0.449);
    settle();
    EXPECT_TRUE(device.calls.empty());
    EXPECT_EQ(camera.status(), Status::idle);
    fx.queue.advance(0.001);
    EXPECT_EQ(camera.status(), Status::starting);
    settle();
    EXPECT_EQ(device.calls, (std::vector<std::string>{"discover", "configure cam0", "start"}));
    EXPECT_EQ(camera.status(), Status::running);

    // Staying open starts nothing more; leaving stops the camera with the close.
    moveTo(insideSheet);
    fx.queue.advance(2.0);
    moveTo(farAway);
    fx.queue.advance(0.199);
    settle();
    EXPECT_TRUE(device.running);
    fx.queue.advance(0.001);
    EXPECT_EQ(camera.status(), Status::idle);
    settle();
    EXPECT_FALSE(device.running);
    EXPECT_EQ(device.calls.back(), "stop");

    // Reopened, the configured session only starts again.
    device.calls.clear();
    moveTo(onNotch);
    fx.queue.advance(0.45);
    settle();
    EXPECT_EQ(device.calls, std::vector<std::string>{"start"});
    EXPECT_EQ(camera.status(), Status::running);

    // The stop sequence stops it too.
    controller->stop();
    EXPECT_EQ(camera.status(), Status::idle);
    settle();
    EXPECT_FALSE(device.running);
}

TEST_F(NotchControllerTest, GlancesShorterThanTheDelayNeverTouchTheCamera)
{
    controller = started();
    for (int i = 0; i < 20; ++i) {
        moveTo(onNotch);
        fx.queue.advance(0.1);
        moveTo(farAway);
        fx.queue.advance(0.2);  // open for 0.3 s in all
        ASSERT_FALSE(isOpen());
    }
    // The close notification on an open notch is a close too.
    fx.notifications.post("de.vexa.nolta.open");
    fx.queue.advance(0.3);
    fx.notifications.post("de.vexa.nolta.close");
    fx.cameraQueue->runAll();
    fx.queue.advance(5.0);
    fx.cameraQueue->runAll();
    EXPECT_TRUE(fx.camera->calls.empty());
    EXPECT_EQ(controller->camera()->status(), Camera::Status::idle);
    EXPECT_EQ(controller->camera()->pendingStart(), nullptr);
    EXPECT_EQ(fx.queue.scheduledCount(), 0u) << "nothing may wait while closed";
}

TEST_F(NotchControllerTest, DropsOnTheRootViewLandOnTheShelfWhichIsSavedByStop)
{
    // An entry of an earlier run, loaded at construction.
    writeFile(fx.dataHome.path() / "kept.txt", "kept");
    const std::string kept = "file://" + (fx.dataHome.path() / "kept.txt").string();
    writeFile(fx.shelfFile, "[{\"id\":\"6F1C2D3E-0000-4000-8000-00000000000A\",\"url\":\"" + kept + "\"}]");
    controller = started();
    const auto& inputs = fx.views.rootViewInputs;
    ASSERT_EQ(inputs.shelf, controller->shelf());
    EXPECT_EQ(inputs.workspace, &fx.workspace);
    ASSERT_EQ(controller->shelf()->items().size(), 1u);

    ASSERT_TRUE(inputs.addToShelf);
    inputs.addToShelf({"file:///tmp/b.txt", kept, "file:///tmp/a%20b.png"});
    const auto& items = controller->shelf()->items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].url, "file:///tmp/b.txt");
    EXPECT_EQ(items[2].url, "file:///tmp/a%20b.png");

    controller->stop();
    const std::string file = readFile(fx.shelfFile);
    EXPECT_NE(file.find("file:\\/\\/\\/tmp\\/a%20b.png"), std::string::npos) << file;

    // The view's callback outliving the controller does nothing.
    auto addToShelf = inputs.addToShelf;
    controller.reset();
    addToShelf({"file:///tmp/c.txt"});
}

TEST_F(NotchControllerTest, PendingWorkDoesNothingOnceTheControllerIsGone)
{
    controller = started();
    moveTo(onNotch);
    moveTo(farAway);
    const std::weak_ptr<NotchController> weak = controller;
    controller.reset();
    EXPECT_TRUE(weak.expired()) << "a handler or timer kept the controller alive";

    // The pending close, the poll, the handlers and the sensor's callback all find it gone.
    fx.queue.advance(1.0);
    fx.notifications.post("de.vexa.nolta.open");
    fx.notifications.post("de.vexa.nolta.ringlight");
    FakeAppEvents::fire(fx.appEvents.menuEnded);
    FakeAppEvents::fire(fx.appEvents.screenChanged);
    fx.monitors.deliver(MouseEventKind::MouseMoved);
    fx.panels.sensorOnEnter();
    fx.queue.advance(1.0);
    EXPECT_EQ(fx.haptics.ticks, 1);
    EXPECT_FALSE(fx.panels.notch.inputTransparent) << "the gone controller's close ran";
    EXPECT_FALSE(fx.panels.edgeLight.visible);
}

// Two starts sharing one settings store.
TEST(NotchControllerFirstRun, WelcomeAndLoginItemOnlyOnTheFirstStart)
{
    MemorySettings shared;
    {
        FakePlatform fx;
        fx.pointer.at = farAway;
        auto c = NotchController::create(fx.platform());
        c->start();
        EXPECT_EQ(fx.loginItems.registerCalls, 1);
        EXPECT_EQ(fx.settings.stored["autostartConfigured"], "true");
        EXPECT_EQ(fx.settings.stored["welcomed"], "true");  // before the delayed open

        fx.queue.advance(0.59);
        EXPECT_FALSE(c->model()->isOpen());
        fx.queue.advance(0.01);
        EXPECT_TRUE(c->model()->isOpen());
        fx.queue.advance(2.19);  // the poll must not close the welcome before its check
        EXPECT_TRUE(c->model()->isOpen());
        fx.queue.advance(0.01);  // the check 2.2 s after the open schedules the close
        EXPECT_TRUE(c->model()->isOpen());
        fx.queue.advance(0.2);
        EXPECT_FALSE(c->model()->isOpen());
        shared.stored = fx.settings.stored;
    }
    {
        FakePlatform fx;
        fx.settings.stored = shared.stored;
        auto c = NotchController::create(fx.platform());
        c->start();
        fx.queue.advance(5.0);
        EXPECT_EQ(fx.loginItems.registerCalls, 0);
        EXPECT_FALSE(c->model()->isOpen());
    }
}

TEST(NotchControllerFirstRun, WelcomeStaysOpenWhileThePointerIsOverIt)
{
    FakePlatform fx;
    fx.pointer.at = insideSheet;
    auto c = NotchController::create(fx.platform());
    c->start();
    fx.queue.advance(10.0);
    EXPECT_TRUE(c->model()->isOpen());
}

TEST(NotchControllerFirstRun, RefusedLoginItemIsRetriedAtTheNextStart)
{
    FakePlatform fx;
    fx.loginItems.refuses = true;
    NotchController::create(fx.platform())->start();
    EXPECT_EQ(fx.settings.stored.count("autostartConfigured"), 0u);

    fx.loginItems.refuses = false;
    NotchController::create(fx.platform())->start();
    EXPECT_EQ(fx.loginItems.registerCalls, 2);
    EXPECT_EQ(fx.settings.stored["autostartConfigured"], "true");

    // A user who removed the login item does not get it back.
    fx.loginItems.unregisterApp();
    NotchController::create(fx.platform())->start();
    EXPECT_EQ(fx.loginItems.registerCalls, 2);
}

}  // namespace
