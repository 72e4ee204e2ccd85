#include "Audio/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace nolta;

namespace {

using Ranges = std::array<SpectrumAnalyzer::BinRange, 4>;

// White noise from a fixed seed, so every band carries power and a scaled copy moves every band alike.
std::vector<float> noise(float amplitude, std::uint32_t seed = 1)
{
    std::vector<float> block(SpectrumAnalyzer::frameLength);
    for (float& sample : block) {
        seed = seed * 1664525u + 1013904223u;
        sample = amplitude * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return block;
}

void pushAll(SpectrumAnalyzer& analyzer, const std::vector<float>& samples)
{
    for (float s : samples) {
        analyzer.push(s);
    }
}

std::array<float, 4> levels(SpectrumAnalyzer& analyzer, float dt)
{
    auto result = analyzer.analyze(dt);
    EXPECT_TRUE(result.has_value());
    return result ? result->levels : std::array<float, 4>{};
}

TEST(SpectrumAnalyzerTest, BinRangesFollowTheSampleRate)
{
    const struct {
        double rate;
        Ranges ranges;
    } cases[] = {
        {44100, {{{2, 5}, {6, 23}, {24, 371}, {372, 1486}}}},
        {48000, {{{2, 5}, {6, 21}, {22, 341}, {342, 1365}}}},
        {96000, {{{1, 2}, {3, 10}, {11, 170}, {171, 682}}}},
        // The top band would start past the last usable bin; it is held at bin 2047.
        {8000, {{{11, 30}, {31, 127}, {128, 2047}, {2047, 2047}}}},
        {4000, {{{21, 61}, {62, 255}, {256, 2047}, {2047, 2047}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpectrumAnalyzer(c.rate).binRanges(), c.ranges) << c.rate << " Hz";
    }
}

TEST(SpectrumAnalyzerTest, NoResultUntilAFullFrameWasPushed)
{
    SpectrumAnalyzer analyzer(48000);
    const auto block = noise(0.1f);
    for (std::size_t i = 0; i + 1 < block.size(); ++i) {
        analyzer.push(block[i]);
    }
    EXPECT_FALSE(analyzer.analyze(0.01f));
    EXPECT_FALSE(analyzer.analyze(0.01f));
    analyzer.push(block.back());
    const auto result = analyzer.analyze(0.01f);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->silent);
    // Nothing moved while priming: the first result is the first step from zero towards 0.4.
    for (float level : result->levels) {
        EXPECT_NEAR(level, 0.4f * (1 - std::exp(-0.4f)), 1e-6f);
    }
}

TEST(SpectrumAnalyzerTest, FrameIsTheNewestSamplesOldestFirst)
{
    constexpr std::size_t N = SpectrumAnalyzer::frameLength;
    std::vector<float> ramp(N);
    for (std::size_t j = 0; j < N; ++j) {
        ramp[j] = static_cast<float>(j) / N;
    }
    // Each analyzer is seeded with the ramp, so a second frame equal to the ramp sits exactly at the average.
    auto seeded = [&] {
        SpectrumAnalyzer analyzer(48000);
        pushAll(analyzer, ramp);
        analyzer.analyze(0.05f);
        return analyzer;
    };
    SpectrumAnalyzer aligned = seeded();
    pushAll(aligned, ramp);
    const auto inOrder = levels(aligned, 0.05f);

    for (std::size_t k : {std::size_t{1}, std::size_t{1000}, N / 2, N - 1}) {
        // k samples more than a frame: the ring's oldest sample is at position k.
        SpectrumAnalyzer wrapped = seeded();
        pushAll(wrapped, std::vector<float>(k, 0.75f));
        pushAll(wrapped, ramp);
        EXPECT_EQ(levels(wrapped, 0.05f), inOrder) << "k " << k;

        // The same samples in the ring's storage order, as a frame read without unrolling would hold them.
        SpectrumAnalyzer storageOrder = seeded();
        auto turned = ramp;
        std::rotate(turned.begin(), turned.begin() + static_cast<std::ptrdiff_t>(N - k), turned.end());
        pushAll(storageOrder, turned);
        EXPECT_NE(levels(storageOrder, 0.05f), inOrder) << "k " << k;
    }
}

TEST(SpectrumAnalyzerTest, DigitalSilenceSettlesAboveZero)
{
    SpectrumAnalyzer analyzer(48000);
    pushAll(analyzer, std::vector<float>(SpectrumAnalyzer::frameLength, 0.0f));
    std::optional<SpectrumAnalyzer::Result> result;
    for (int i = 0; i < 400; ++i) {
        result = analyzer.analyze(0.01f);
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->silent);
    }
    const float a = std::exp(-0.01f / 0.025f);
    for (float level : result->levels) {
        EXPECT_NEAR(level, 0.34f * (1 - a) / (1 - 0.85f * a), 1e-5f);
        EXPECT_NEAR(level, 0.26f, 0.005f);
    }
}

TEST(SpectrumAnalyzerTest, SilenceIsJudgedOnTheDoubledTransform)
{
    // A sine centred on bin 100 puts |X| = A·N/4 there and A·N/8 in both neighbours; with the doubled
    // transform the band power is 6·(A·1024)², which crosses -10 dB at A ≈ 1.26e-4.
    const struct {
        float amplitude;
        bool silent;
    } cases[] = {{1.1e-4f, true}, {1.5e-4f, false}, {0.0f, true}, {0.5f, false}};
    for (const auto& c : cases) {
        SpectrumAnalyzer analyzer(48000);
        for (std::size_t n = 0; n < SpectrumAnalyzer::frameLength; ++n) {
            analyzer.push(c.amplitude * static_cast<float>(std::sin(2 * 3.141592653589793 * 100 * double(n) / 4096)));
        }
        const auto result = analyzer.analyze(0.01f);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->silent, c.silent) << c.amplitude;
    }
}

TEST(SpectrumAnalyzerTest, JumpOfMoreThanFortyDecibelsReseedsTheAverage)
{
    const struct {
        float jumpDB;
        float expected;
    } cases[] = {
        {30, 0.4f + 0.6f * (1 - std::exp(-4.0f))},  // far above the average: the bar fills
        {50, 0.4f},                                  // re-seeded: exactly at the average
    };
    for (const auto& c : cases) {
        SpectrumAnalyzer analyzer(48000);
        pushAll(analyzer, noise(1e-3f));
        for (int i = 0; i < 100; ++i) {
            analyzer.analyze(0.1f);
        }
        pushAll(analyzer, noise(1e-3f * std::pow(10.0f, c.jumpDB / 20)));
        for (float level : levels(analyzer, 0.1f)) {
            EXPECT_NEAR(level, c.expected, 1e-4f) << c.jumpDB << " dB";
        }
    }
}

TEST(SpectrumAnalyzerTest, ZeroIntervalChangesNothingButTheFirstSeeding)
{
    SpectrumAnalyzer withZero(48000), without(48000);
    pushAll(withZero, noise(0.01f));
    pushAll(without, noise(0.01f));
    EXPECT_EQ(levels(withZero, 0), (std::array<float, 4>{}));
    const auto seeded = levels(withZero, 0.1f);
    EXPECT_EQ(seeded, levels(without, 0.1f));

    const auto louder = noise(0.03f, 7);
    pushAll(withZero, louder);
    pushAll(without, louder);
    EXPECT_EQ(levels(withZero, 0), seeded);
    EXPECT_EQ(levels(withZero, 0.1f), levels(without, 0.1f));
}

TEST(SpectrumAnalyzerTest, AttackIsFastAndReleaseSlow)
{
    const float rise = 1 - std::exp(-4.0f);    // 98 % of the gap in one step of 0.1 s
    const float fall = 1 - std::exp(-0.625f);  // 46 %
    SpectrumAnalyzer analyzer(48000);
    // Holds one level until the bars rest at it; returns where they rest.
    auto settleAt = [&](float amplitude) {
        pushAll(analyzer, noise(amplitude));
        std::array<float, 4> rest{};
        for (int i = 0; i < 100; ++i) {
            rest = levels(analyzer, 0.1f);
        }
        return rest;
    };

    pushAll(analyzer, noise(0.01f));
    for (float level : levels(analyzer, 0.1f)) {
        EXPECT_NEAR(level, 0.4f * rise, 1e-6f);  // from 0 towards the seeded target 0.4
    }

    auto before = settleAt(0.01f);
    pushAll(analyzer, noise(0.1f));  // +20 dB: the target is 1
    auto after = levels(analyzer, 0.1f);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(before[i], 0.4f, 0.01f);
        EXPECT_NEAR((after[i] - before[i]) / (1 - before[i]), rise, 1e-5f) << "band " << i;
    }

    before = settleAt(0.1f);
    pushAll(analyzer, noise(0.01f));  // -20 dB: the target is 0, the frame still not silent
    const auto result = analyzer.analyze(0.1f);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->silent);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR((before[i] - result->levels[i]) / before[i], fall, 1e-5f) << "band " << i;
    }
}

TEST(SpectrumAnalyzerTest, NonFiniteSampleDoesNotPoisonTheLevels)
{
    SpectrumAnalyzer analyzer(48000);
    pushAll(analyzer, noise(0.01f));
    analyzer.push(std::nanf(""));
    for (float level : levels(analyzer, 0.1f)) {
        EXPECT_TRUE(std::isfinite(level));
    }
    pushAll(analyzer, noise(0.01f));
    for (float level : levels(analyzer, 0.1f)) {
        EXPECT_TRUE(std::isfinite(level));
        EXPECT_GE(level, 0);
        EXPECT_LE(level, 1);
    }
}

}  // namespace
