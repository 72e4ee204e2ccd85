/*
 * Checks that a cover's tint comes from the mean of its pixels, pushed towards a fixed range of
 * saturation and brightness. The helpers build small covers in memory, the parameterised cases
 * send them through accentColor, and expectColor compares the channels. Covers without usable
 * pixels must give white, and nearly grey ones a fixed light grey. The later tests call
 * averagePixel, toHsb and fromHsb as well, so a rounding or hue error shows up apart from the
 * tint.
 */
#include "Music/AccentColor.h"

#include <gtest/gtest.h>

using namespace nolta;

namespace {

// Pixels given as {r, g, b, a} quadruples, in rows of `width`.
ImagePtr image(int width, int height, std::vector<std::uint8_t> rgba)
{
    return std::make_shared<const Image>(Image{width, height, std::move(rgba)});
}

ImagePtr filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
{
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) {
        rgba.insert(rgba.end(), {r, g, b, a});
    }
    return image(width, height, std::move(rgba));
}

void expectColor(const Color& actual, const Color& expected)
{
    // The three channels go through HSB arithmetic and get a tolerance of 1e-9; opacity has to
    // match to within a few units in the last place.
    EXPECT_NEAR(actual.red, expected.red, 1e-9);
    EXPECT_NEAR(actual.green, expected.green, 1e-9);
    EXPECT_NEAR(actual.blue, expected.blue, 1e-9);
    EXPECT_DOUBLE_EQ(actual.opacity, expected.opacity);
}

struct AccentCase {
    const char* name;
    ImagePtr cover;
    Color expected;
};

// GoogleTest finds this overload by argument-dependent lookup and names the case in a failure
// instead of dumping the struct's bytes.
void PrintTo(const AccentCase& c, std::ostream* os)
{
    *os << c.name;
}

class AccentColorCases : public ::testing::TestWithParam<AccentCase> {};

TEST_P(AccentColorCases, TintFollowsTheMeanPixel)
{
    expectColor(accentColor(GetParam().cover), GetParam().expected);
}

// Saturation 0.85 and brightness 0.82 give the channels 0.82 and 0.82 × 0.15; hue 0.6111 puts the
// green channel at 0.82 × (1 − 0.85 × 2/3).
INSTANTIATE_TEST_SUITE_P(
    CoversAndTheirTints, AccentColorCases,
    ::testing::Values(
        AccentCase{"PureGreyIsGrey092", filled(3, 2, 128, 128, 128), Color::grey(0.92)},
        AccentCase{"RedIsCappedAtSaturation085AndRaisedToBrightness082", filled(2, 2, 200, 40, 40),
                   {0.82, 0.82 * 0.15, 0.82 * 0.15, 1}},
        AccentCase{"BlueKeepsItsHue", filled(4, 1, 30, 60, 120),
                   {0.82 * 0.15, 0.82 * (1 - 0.85 * (3.6666666666666667 - 3)), 0.82, 1}},
        AccentCase{"AlmostGreyBelowSaturation012IsGrey092", filled(1, 1, 230, 230, 210), Color::grey(0.92)},
        // The mean of the whole image, not of one pixel: two pixels average to (200, 40, 40).
        AccentCase{"MeanOverEveryPixel", image(2, 1, {190, 30, 35, 255, 210, 50, 45, 255}),
                   {0.82, 0.82 * 0.15, 0.82 * 0.15, 1}},
        // Alpha takes no part: a fully transparent red cover still tints red.
        AccentCase{"AlphaIsNotUsed", filled(2, 2, 200, 40, 40, 0), {0.82, 0.82 * 0.15, 0.82 * 0.15, 1}},
        AccentCase{"NoImageIsWhite", nullptr, Color::white()},
        AccentCase{"EmptyImageIsWhite", image(0, 0, {}), Color::white()},
        AccentCase{"PixelsMissingFromTheBufferIsWhite", image(2, 2, {1, 2, 3, 4}), Color::white()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccentColor, BlueCaseKeepsHue06111)
{
    // Blue is the largest channel, so the hue is (4 + (30 − 60) / 90) / 6 = 3.6667 / 6 = 0.6111.
    const Hsb hsb = toHsb(accentColor(filled(1, 1, 30, 60, 120)));
    EXPECT_NEAR(hsb.hue, 0.6111, 1e-4);
    EXPECT_NEAR(hsb.saturation, 0.85, 1e-9);
    EXPECT_NEAR(hsb.brightness, 0.82, 1e-9);
}

TEST(AccentColor, MeanIsRoundedToTheNearest8BitValue)
{
    // Channel means 127.5, 127.25 and 0.75 round to 128, 127 and 1.
    const auto mean = averagePixel(*image(4, 1, {127, 127, 0, 255, 128, 127, 1, 255, 127, 127, 1, 255, 128, 128, 1, 255}));
    ASSERT_TRUE(mean);
    EXPECT_EQ((*mean)[0], 128);
    EXPECT_EQ((*mean)[1], 127);
    EXPECT_EQ((*mean)[2], 1);
}

TEST(AccentColor, HsbRoundTripsAroundTheHueCircle)
{
    // Red, green and blue each lead at least once. In (0.7, 0.2, 0.6) blue exceeds green, so the
    // raw hue is negative and has to wrap. Grey and black have no hue, and black would also divide
    // by a zero maximum.
    for (const Color c : {Color{1, 0, 0, 1}, Color{0.2, 0.9, 0.4, 1}, Color{0.1, 0.3, 0.8, 1}, Color{0.7, 0.2, 0.6, 1},
                          Color{0.5, 0.5, 0.5, 1}, Color{0, 0, 0, 1}, Color{0.9, 0.8, 0.1, 1}}) {
        expectColor(fromHsb(toHsb(c)), c);
    }
}

}  // namespace
