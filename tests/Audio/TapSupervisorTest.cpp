#include "Audio/TapSupervisor.h"
#include "support/FakeAudioCapture.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace nolta;
using namespace nolta::testing;

namespace {

enum class Feed { nothing, silence, sound };

struct TapSupervisorTest : ::testing::Test {
    LogCapture log;
    ManualClock clock;
    ManualMainQueue queue{clock};
    FakeAudioCapture capture;
    std::shared_ptr<AudioSpectrum> spectrum = AudioSpectrum::create({clock, queue, capture});
    bool liveActivity = false;
    std::shared_ptr<TapSupervisor> supervisor =
        TapSupervisor::create(clock, queue, spectrum, [this] { return liveActivity; });
    Instant origin = clock.now();
    std::vector<double> startTimes;  // seconds after the origin at which the capture was started
    std::vector<float> sound;
    const std::vector<float> silence = std::vector<float>(2 * 4096, 0.0f);

    TapSupervisorTest()
    {
        std::uint32_t seed = 1;
        for (int i = 0; i < 2 * 4096; ++i) {
            seed = seed * 1664525u + 1013904223u;
            sound.push_back(0.3f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f));
        }
    }

    void setLiveActivity(bool active)
    {
        liveActivity = active;
        supervisor->update();
        queue.runPending();  // the capture's answer
        noteStarts();
    }

    void noteStarts()
    {
        while (static_cast<int>(startTimes.size()) < capture.startCalls) {
            startTimes.push_back(std::round((clock.now() - origin) * 10) / 10);  // on the 0.1 s grid
        }
    }

    // Moves time on in steps of a tenth of a second; the capture delivers `feed` after each step.
    void run(double seconds, Feed feed)
    {
        const int steps = static_cast<int>(seconds * 10 + 0.5);
        for (int i = 0; i < steps; ++i) {
            queue.advance(0.1);
            noteStarts();
            if (feed != Feed::nothing) {
                capture.deliver(feed == Feed::sound ? sound : silence);
            }
        }
    }

    int count(const std::string& line) const
    {
        const auto lines = log.lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

TEST_F(TapSupervisorTest, MusicStartsTheTapAndAWatchdogThatLeavesAHealthyTapAlone)
{
    setLiveActivity(true);
    EXPECT_TRUE(spectrum->isRunning());
    EXPECT_TRUE(supervisor->hasWatchdog());
    run(60, Feed::sound);
    EXPECT_EQ(capture.startCalls, 1);
    EXPECT_EQ(supervisor->backoff(), TapSupervisor::initialBackoff);
    setLiveActivity(true);  // a further change of an input changes nothing
    EXPECT_EQ(capture.startCalls, 1);
}

TEST_F(TapSupervisorTest, PauseStopsTheTapOnlyAfterFourSeconds)
{
    setLiveActivity(true);
    run(1, Feed::sound);

    setLiveActivity(false);
    run(3, Feed::sound);
    setLiveActivity(true);  // resumed within 4 s: the stop is cancelled
    EXPECT_FALSE(supervisor->hasPendingStop());
    run(10, Feed::sound);
    EXPECT_TRUE(spectrum->isRunning());
    EXPECT_EQ(capture.startCalls, 1);
    EXPECT_EQ(count("Tap gestoppt"), 0);

    setLiveActivity(false);
    run(3.9, Feed::sound);
    EXPECT_TRUE(spectrum->isRunning());
    run(1.1, Feed::nothing);
    EXPECT_FALSE(spectrum->isRunning());
    EXPECT_FALSE(supervisor->hasWatchdog());
    EXPECT_EQ(queue.activeTimerCount(), 0u);
    EXPECT_EQ(count("Tap gestoppt"), 1);

    setLiveActivity(true);  // resumed later: a new tap
    EXPECT_TRUE(spectrum->isRunning());
    EXPECT_EQ(capture.startCalls, 2);
}

TEST_F(TapSupervisorTest, SilentTapIsRebuiltOnAGrowingBackoff)
{
    setLiveActivity(true);
    run(230, Feed::silence);
    // First on the first tick after the grace period, then more than 12, 24, 48 and then 60 s apart.
    EXPECT_EQ(startTimes, (std::vector<double>{0, 4, 18, 44, 94, 156, 218}));
    auto lines = log.lines();
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("Ton: "); });
    const std::vector<std::string> rebuild = {
        "Pegel: kein Ton – Tap wird neu aufgebaut",
        "Tap gestoppt",
        "Tap gestartet: 48000.0 Hz, 2 Kanäle, interleaved=true",
    };
    ASSERT_GE(lines.size(), 1 + 3 * 6u);
    for (std::size_t rebuildIndex = 0; rebuildIndex < 6; ++rebuildIndex) {
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(lines[1 + 3 * rebuildIndex + i], rebuild[i]) << "rebuild " << rebuildIndex;
        }
    }
}

TEST_F(TapSupervisorTest, StalledCallbacksAlsoCountAsUnhealthy)
{
    setLiveActivity(true);
    run(10, Feed::sound);
    run(4, Feed::nothing);  // callbacks stop; sound was 4 s ago at most
    EXPECT_EQ(startTimes, (std::vector<double>{0, 14}));  // the first tick more than 2 s after the last one
    EXPECT_EQ(count("Pegel: kein Ton – Tap wird neu aufgebaut"), 1);
}

TEST_F(TapSupervisorTest, SoundResetsTheBackoff)
{
    setLiveActivity(true);
    run(20, Feed::silence);  // rebuilt at 4 and 18 s: the back-off is at 24 s
    EXPECT_EQ(supervisor->backoff(), 24);
    run(10, Feed::sound);
    EXPECT_EQ(supervisor->backoff(), TapSupervisor::initialBackoff);
    startTimes.clear();
    origin = clock.now();
    capture.startCalls = 0;
    run(25, Feed::silence);
    // Silent for more than 4 s at 6 s; from the reset back-off the next rebuild follows more than 12 s later
    // (from 24 s it would have waited until 14 s, then more than 48 s).
    EXPECT_EQ(startTimes, (std::vector<double>{6, 20}));
}

TEST_F(TapSupervisorTest, FailedStartIsRetriedOnTheBackoffOnly)
{
    capture.failure = 6;
    setLiveActivity(true);
    EXPECT_FALSE(spectrum->isRunning());
    setLiveActivity(true);  // a further update leaves the retry to the watchdog
    EXPECT_EQ(capture.startCalls, 1);
    run(45, Feed::nothing);
    EXPECT_EQ(startTimes, (std::vector<double>{0, 2, 16, 42}));
    EXPECT_EQ(count("Pegel: Tap läuft nicht – neuer Versuch"), 3);
    EXPECT_EQ(count("Tap-Start fehlgeschlagen: TapError(status: 6)"), 4);

    capture.failure.reset();  // the server is back
    run(60, Feed::sound);
    EXPECT_TRUE(spectrum->isRunning());
    EXPECT_EQ(startTimes.back(), 92);

    setLiveActivity(false);
    capture.failure = 6;
    spectrum->stop();
    run(100, Feed::nothing);  // the delayed stop ended the watchdog: no retries
    EXPECT_EQ(capture.startCalls, 5);
}

TEST_F(TapSupervisorTest, WithoutAnAudioServerChangingTracksStartTheTapNoMoreOftenThanTheBackoff)
{
    capture.failure = 6;
    // For 11.5 minutes a track change every 1.5 s (an update while active), and every 20 s a gap without a
    // title (half a second inactive, between two watchdog ticks).
    for (int tenth = 0; tenth < 6900; ++tenth) {
        if (tenth % 200 == 5) {
            setLiveActivity(false);
        }
        if (tenth % 15 == 0 || tenth % 200 == 10) {
            setLiveActivity(true);
        }
        run(0.1, Feed::nothing);
    }
    // The watchdog's schedule: the first retry on its first tick, then more than 12, 24, 48 and 60 s apart.
    EXPECT_EQ(startTimes,
              (std::vector<double>{0, 2, 16, 42, 92, 154, 216, 278, 340, 402, 464, 526, 588, 650}));
    EXPECT_EQ(count("Tap-Start fehlgeschlagen: TapError(status: 6)"), 14);  // one per attempt
    EXPECT_EQ(count("Pegel: Tap läuft nicht – neuer Versuch"), 13);
    EXPECT_EQ(count("Tap gestoppt"), 0);
}

TEST_F(TapSupervisorTest, StartInFlightIsNeitherCheckedNorRetriedButAStopEndsIt)
{
    capture.holdRequests = true;  // a server that takes its time to answer
    setLiveActivity(true);
    EXPECT_TRUE(spectrum->isStarting());
    run(10, Feed::nothing);
    setLiveActivity(true);
    EXPECT_EQ(capture.startCalls, 1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{});

    // Paused meanwhile: the stop comes 4 s later and abandons the start, with nothing to log.
    setLiveActivity(false);
    EXPECT_TRUE(supervisor->hasPendingStop());
    run(3.9, Feed::nothing);
    EXPECT_TRUE(spectrum->isStarting());
    run(0.2, Feed::nothing);
    EXPECT_FALSE(spectrum->isStarting());
    EXPECT_FALSE(supervisor->hasWatchdog());
    capture.finishRequests();
    queue.runPending();
    EXPECT_FALSE(spectrum->isRunning());
    EXPECT_FALSE(capture.running());
    EXPECT_EQ(log.lines(), std::vector<std::string>{});

    // A start that answers within the 4 s runs until the stop ends it.
    setLiveActivity(true);
    setLiveActivity(false);
    run(1, Feed::nothing);
    capture.finishRequests();
    run(1, Feed::sound);
    EXPECT_TRUE(spectrum->isRunning());
    run(2.1, Feed::sound);
    capture.finishRequests();
    EXPECT_FALSE(spectrum->isRunning());
    EXPECT_FALSE(capture.running());
    EXPECT_EQ(count("Tap gestoppt"), 1);

    // The first check after a late answer grants the start's grace, then rebuilds a silent tap on schedule.
    setLiveActivity(true);
    run(5, Feed::nothing);
    capture.finishRequests();
    run(3, Feed::silence);
    EXPECT_EQ(count("Pegel: kein Ton – Tap wird neu aufgebaut"), 0);
    run(2.1, Feed::silence);
    EXPECT_EQ(count("Pegel: kein Ton – Tap wird neu aufgebaut"), 1);
}

TEST_F(TapSupervisorTest, StopEndsEverything)
{
    setLiveActivity(true);
    setLiveActivity(false);
    EXPECT_TRUE(supervisor->hasPendingStop());
    supervisor->stop();
    EXPECT_FALSE(spectrum->isRunning());
    EXPECT_FALSE(supervisor->hasPendingStop());
    EXPECT_FALSE(supervisor->hasWatchdog());
    EXPECT_EQ(queue.scheduledCount(), 0u);
}

}  // namespace
