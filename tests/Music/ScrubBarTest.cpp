/*
 * Checks the scrub bar's arithmetic without drawing anything. A table row supplies the track, the
 * pointer and the hover state; the pointer becomes a fraction of the width, and that fraction
 * feeds both the frame and the seek target. A second test covers input outside normal play.
 */
#include "Music/ScrubBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace nolta;

namespace {

constexpr double width = 248;  // the music column's width

struct ScrubCase {
    const char* name;
    double duration;
    double playbackElapsed;
    // Without a value no drag is in progress, and the bar follows playbackElapsed instead.
    std::optional<double> pointerX;  // a drag (or click) in progress at this x
    bool hovering;
    const char* elapsedText;
    const char* remainingText;
    double barHeight;
    double fillWidth;
    double opacity;
    std::optional<double> seekTo;  // where ending the drag seeks
};

// GoogleTest finds this through the argument's namespace and prints the row's name instead of its
// raw bytes.
void PrintTo(const ScrubCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScrubBarCases : public ::testing::TestWithParam<ScrubCase> {};

TEST_P(ScrubBarCases, RedrawShowsTheTimesTheBarAndTheSeekTarget)
{
    const auto& c = GetParam();
    std::optional<double> drag;
    if (c.pointerX) {
        // For example, x = 62 on the 248 wide bar gives 0.25, which seeks to 50 s in a 200 s
        // track.
        drag = ScrubBar::dragFraction(*c.pointerX, width);
    }
    const auto frame = ScrubBar::frame(c.duration, c.playbackElapsed, drag, c.hovering, width);
    EXPECT_EQ(frame.elapsedText, c.elapsedText);
    EXPECT_EQ(frame.remainingText, c.remainingText);
    EXPECT_DOUBLE_EQ(frame.barHeight, c.barHeight);
    EXPECT_NEAR(frame.fillWidth, c.fillWidth, 1e-9);
    EXPECT_DOUBLE_EQ(frame.opacity, c.opacity);
    EXPECT_EQ(frame.enabled, c.duration > 0);
    if (c.seekTo) {
        ASSERT_TRUE(drag);
        EXPECT_NEAR(ScrubBar::seekTarget(c.duration, *drag), *c.seekTo, 1e-9);
    }
}

// Elapsed and remaining time are each rounded down: 59.9 of 215 s shows 0:59 and, from 155.1,
// -2:35. The bar is 4 high at rest and 7 while hovered or dragged. The fill is no narrower than
// the bar is high, so position 0 still shows a dot.
INSTANTIATE_TEST_SUITE_P(
    Examples, ScrubBarCases,
    ::testing::Values(
        ScrubCase{"StartOfA215sTrackIsADot", 215, 0, {}, false, "0:00", "-3:35", 4, 4, 1, {}},
        ScrubCase{"FractionsOfASecondAreDropped", 215, 59.9, {}, false, "0:59", "-2:35", 4, 59.9 / 215 * width, 1, {}},
        ScrubCase{"MinutesWithTwoDigitSeconds", 215, 61, {}, false, "1:01", "-2:34", 4, 61.0 / 215 * width, 1, {}},
        ScrubCase{"LastSecondBeforeAnHour", 7200, 3599, {}, false, "59:59", "-1:00:01", 4, 3599.0 / 7200 * width, 1, {}},
        ScrubCase{"OneHourOfAnHourAndAHalfMinute", 3725, 3600, {}, false, "1:00:00", "-2:05", 4,
                  3600.0 / 3725 * width, 1, {}},
        ScrubCase{"HourMinutesSeconds", 7200, 3725.4, {}, false, "1:02:05", "-57:54", 4, 3725.4 / 7200 * width, 1, {}},
        ScrubCase{"HoursAreNotLimitedToTwoDigits", 400000, 360000, {}, false, "100:00:00", "-11:06:40", 4,
                  0.9 * width, 1, {}},
        ScrubCase{"StreamWithoutLengthIsDimmedAndDisabled", 0, 0, {}, false, "0:00", "-0:00", 4, 4, 0.35, {}},
        ScrubCase{"HoverThickensTheBar", 200, 100, {}, true, "1:40", "-1:40", 7, 124, 1, {}},
        ScrubCase{"ClickAtAQuarterOfA200sTrackSeeksTo50s", 200, 10, 0.25 * width, false, "0:50", "-2:30", 7, 62, 1,
                  50},
        ScrubCase{"DragBeforeTheStartClampsTo0", 200, 10, -30, false, "0:00", "-3:20", 7, 7, 1, 0},
        ScrubCase{"DragBeyondTheEndClampsToTheDuration", 200, 10, 400, true, "3:20", "-0:00", 7, width, 1, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScrubBarFormat, InputsOutsideNormalPlayReadAsZeroOrStayBounded)
{
    EXPECT_EQ(ScrubBar::format(-3), "0:00");
    EXPECT_EQ(ScrubBar::format(std::numeric_limits<double>::quiet_NaN()), "0:00");
    EXPECT_EQ(ScrubBar::format(std::numeric_limits<double>::infinity()), "0:00");
    // Both reach the same upper bound, applied before the seconds become an integer.
    EXPECT_EQ(ScrubBar::format(1e300), ScrubBar::format(1e15));  // no overflow of the integer seconds
    // A zero width must not be divided by; it reads as the start of the track.
    EXPECT_DOUBLE_EQ(ScrubBar::dragFraction(10, 0), 0);         // a bar not laid out yet
}

}  // namespace
