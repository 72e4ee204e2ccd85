#include "Audio/LevelMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace nolta;

namespace {

// Checked by the compiler, which also requires barScale to stay constexpr.
static_assert(LevelMeter::barScale(0) == 0.18f);
static_assert(LevelMeter::barScale(1) == 1.0f);

TEST(LevelMeterTest, IdlePatternAtTheReferenceInstant)
{
    const auto levels = LevelMeter::idleLevels(Instant::fromAbsolute(0));
    const float expected[] = {0.25f, 0.314f, 0.374f, 0.425f};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(levels[i], expected[i], 0.001f) << i;
    }
    for (double t = 0; t < 20; t += 0.37) {
        for (float level : LevelMeter::idleLevels(Instant::fromAbsolute(800000000 + t))) {
            EXPECT_GE(level, 0.25f);
            EXPECT_LE(level, 0.75f);
        }
    }
}

TEST(LevelMeterTest, RealLevelsOnlyWhileTheLastSignalIsRecent)
{
    const Instant now = Instant::fromAbsolute(800000000);
    // The 4 ms offset makes the idle patterns of `frame` and `now` differ, so using the wrong
    // instant would show.
    const Instant frame = now + 0.004;  // the redraw's own date drives the idle pattern
    AudioSpectrum::Snapshot snapshot;
    snapshot.levels = {0.9f, 0.1f, 0.5f, 1.0f};
    // The limit is exclusive: a signal 1.4 s old still counts, one 1.5 s old no longer does.
    const struct {
        double lastSignal;
        bool real;
    } cases[] = {
        {now.absoluteSeconds() - 1.4, true},
        {now.absoluteSeconds(), true},
        {now.absoluteSeconds() - 1.5, false},
        {0, false},  // never
    };
    for (const auto& c : cases) {
        snapshot.lastSignal = c.lastSignal;
        const auto shown = LevelMeter::currentLevels(frame, now, snapshot);
        EXPECT_EQ(shown, c.real ? snapshot.levels : LevelMeter::idleLevels(frame)) << c.lastSignal;
    }
}

TEST(LevelMeterTest, BarScaleKeepsAFloorOfEighteenPercent)
{
    // 0.18 + 0.82 · 0.5 = 0.59.
    EXPECT_FLOAT_EQ(LevelMeter::barScale(0.5f), 0.59f);
    EXPECT_EQ(LevelMeter::labels, (std::array<std::string_view, 4>{"S", "B", "M", "H"}));
}

}  // namespace

namespace {

TEST(LevelMeterTest, FramePacerLetsThroughSixtyFramesASecondFromAnyFasterDisplay)
{
    const struct {
        double displayRate;
        double jitter;  // each frame early or late by up to this, alternating
        int expected;   // frames admitted in one second
    } cases[] = {
        {60, 0.0015, 60}, {60, 0, 60}, {59.94, 0, 60}, {120, 0.001, 60}, {144, 0, 60}, {240, 0, 60}, {30, 0, 30},
    };
    for (const auto& c : cases) {
        LevelMeter::FramePacer pacer(60);
        const Instant start = Instant::fromAbsolute(800000000);
        std::vector<double> admitted;
        for (int n = 0; n < static_cast<int>(c.displayRate * 10); ++n) {
            // Even frames come early and odd ones late: at 120 Hz with 1 ms of jitter the gaps
            // alternate between 10.3 and 6.3 ms.
            const double t = n / c.displayRate + (n % 2 ? c.jitter : -c.jitter);
            if (pacer.admit(start + t)) {
                admitted.push_back(t);
            }
        }
        // Within every window of one second (over ten seconds of frames): 60 intervals at most, one frame
        // perhaps a little early.
        int most = 0;
        for (std::size_t i = 0; i < admitted.size(); ++i) {
            // Counts the frames in [t, t + 1); the binary search relies on the admitted times
            // ascending.
            const auto end = std::lower_bound(admitted.begin() + static_cast<long>(i), admitted.end(), admitted[i] + 1);
            most = std::max(most, static_cast<int>(end - (admitted.begin() + static_cast<long>(i))));
        }
        EXPECT_LE(most, 61) << c.displayRate;
        EXPECT_LE(static_cast<int>(admitted.size()), 10 * 60 + 1) << c.displayRate;
        // At 144 Hz, admitting every third frame would give just 48 a second, so the pacer must
        // even out its gaps. At 59.94 Hz all 599 frames must pass.
        EXPECT_GE(static_cast<int>(admitted.size()), c.expected * 10 - 1) << c.displayRate;
    }
}

}  // namespace

TEST(LevelMeterTest, BarPixelHeightsAndWhichOfThemChanged)
{
    // A bar 11.5 pixels high at full scale: 18 % of it rounds to 2, all of it to 12.
    const struct {
        std::array<float, 4> levels;
        std::array<int, 4> heights;
    } cases[] = {
        {{0, 0, 0, 0}, {2, 2, 2, 2}},
        {{1, 1, 1, 1}, {12, 12, 12, 12}},
        {{0.5f, 0.25f, 0.75f, 0.1f}, {7, 4, 9, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LevelMeter::barPixelHeights(c.levels, 11.5), c.heights);
    }
    // Levels that move by less than what rounds to a pixel change nothing.
    const auto before = LevelMeter::barPixelHeights({0.5f, 0.5f, 0.5f, 0.5f}, 11.5);
    EXPECT_EQ(LevelMeter::changedBars(before, LevelMeter::barPixelHeights({0.51f, 0.49f, 0.5f, 0.52f}, 11.5)), 0u);
    EXPECT_EQ(LevelMeter::changedBars(before, LevelMeter::barPixelHeights({0.5f, 1, 0.5f, 0}, 11.5)), 0b1010u);
    // On a screen of twice the pixels the same change is two pixels, a smaller one already one.
    EXPECT_EQ(LevelMeter::changedBars(LevelMeter::barPixelHeights({0.5f, 0.5f, 0.5f, 0.5f}, 23),
                                      LevelMeter::barPixelHeights({0.56f, 0.5f, 0.5f, 0.5f}, 23)),
              0b0001u);
}

TEST(LevelMeterTest, IdlePatternRepaintsOnlyWhereAPixelChanges)
{
    const double interval = 1 / LevelMeter::maximumFrameRate;
    for (const double barPixels : {11.5, 23.0}) {
        Instant t = Instant::fromAbsolute(800000000);
        int repaints = 0;
        for (const Instant end = t + 10; t < end; ++repaints) {
            const Instant next = LevelMeter::nextIdleChange(t, barPixels, interval);
            // Every frame skipped in between shows the heights of `t`; the one at `next` differs.
            const auto shown = LevelMeter::barPixelHeights(LevelMeter::idleLevels(t), barPixels);
            for (int k = 1; t + k * interval < next; ++k) {
                EXPECT_EQ(LevelMeter::barPixelHeights(LevelMeter::idleLevels(t + k * interval), barPixels), shown);
            }
            EXPECT_NE(LevelMeter::barPixelHeights(LevelMeter::idleLevels(next), barPixels), shown);
            EXPECT_GE(next.absoluteSeconds() - t.absoluteSeconds(), interval - 1e-6);
            t = next;
        }
        // Fewer repaints than the 600 frames of a 60 Hz timeline; more pixels, more of them.
        EXPECT_LT(repaints, 600) << barPixels;
        EXPECT_GT(repaints, 100) << barPixels;
    }
}

TEST(LevelMeterTest, RepaintScheduleKeepsRepaintsOneSixtiethOfASecondApart)
{
    LevelMeter::RepaintSchedule schedule(LevelMeter::maximumFrameRate);
    const Instant start = Instant::fromAbsolute(800000000);
    EXPECT_EQ(schedule.dueAt(start), start);  // the first one at once
    schedule.painted(start);
    const struct {
        double changeAt;  // seconds after the repaint at `start`
        double dueAt;
    } cases[] = {
        {0.001, 1.0 / 60},  // analyses come every 20 ms, a faster change waits for its interval
        {1.0 / 60, 1.0 / 60},
        {0.02, 0.02},  // later than the interval: at once
        {5, 5},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(schedule.dueAt(start + c.changeAt).absoluteSeconds() - start.absoluteSeconds(), c.dueAt, 1e-6)
            << c.changeAt;
    }
}
