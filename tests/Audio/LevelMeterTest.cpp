#include "Audio/LevelMeter.h"

#include <gtest/gtest.h>

using namespace nolta;

namespace {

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
    const Instant frame = now + 0.004;  // the redraw's own date drives the idle pattern
    AudioSpectrum::Snapshot snapshot;
    snapshot.levels = {0.9f, 0.1f, 0.5f, 1.0f};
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
    EXPECT_FLOAT_EQ(LevelMeter::barScale(0.5f), 0.59f);
    EXPECT_EQ(LevelMeter::labels, (std::array<std::string_view, 4>{"S", "B", "M", "H"}));
}

}  // namespace
