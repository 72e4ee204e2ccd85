/*
 * These tests pin down when an anchor, a pair of position and instant from which playback is
 * extrapolated, is kept and when a new reading replaces it. Readings go into update() in time
 * order, and the returned elapsed and timestamp show which reading the anchor came from. A reading
 * within a second of the extrapolated position leaves the anchor alone; a larger gap, a pause,
 * another rate or another track replaces it. Later tests cover what a single reading cannot show:
 * a noted seek, a held pause and a stalled player.
 */
#include "PlaybackAnchor.h"

#include <gtest/gtest.h>

#include <vector>

using namespace nolta;

namespace {

using Reading = PlaybackAnchor::Reading;

Reading playing(double position, double now, double rate = 1.0, std::string track = "t1")
{
    return {std::move(track), "Playing", rate, position, now};
}

Reading paused(double position, double now)
{
    return {"t1", "Paused", 1.0, position, now};
}

// One second reading, judged against the anchor left by the first, and whether it should replace
// that anchor.
struct AnchorCase {
    const char* name;
    Reading second;
    bool reanchors;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AnchorCase. Failures then show the case's name instead of a dump of its bytes.
void PrintTo(const AnchorCase& c, std::ostream* os)
{
    *os << c.name;
}

class AnchorMoves : public ::testing::TestWithParam<AnchorCase> {};

// First reading: playing at 10 s, at instant 1000.
TEST_P(AnchorMoves, OnlyWhenThePlaybackCurveChanged)
{
    PlaybackAnchor anchor;
    const auto first = anchor.update(playing(10, 1000));
    EXPECT_EQ(first.elapsed, 10);
    EXPECT_EQ(first.timestamp, 1000);

    const auto& second = GetParam().second;
    const auto next = anchor.update(second);
    if (GetParam().reanchors) {
        // The comparison is exact: a new anchor carries the reading's own position and instant,
        // not computed ones.
        EXPECT_EQ(next.elapsed, second.position);
        EXPECT_EQ(next.timestamp, second.now);
    } else {
        EXPECT_EQ(next.elapsed, 10);
        EXPECT_EQ(next.timestamp, 1000);
    }
}

// Six seconds at rate 1 extrapolate 10 to 16, so 15.1 and 16.9 (0.9 off) keep the anchor while
// 14.9 and 17.1 (1.1 off) replace it. The last three cases sit exactly at 16, so what replaces the
// anchor there is the state, rate or track alone.
INSTANTIATE_TEST_SUITE_P(
    Readings, AnchorMoves,
    ::testing::Values(AnchorCase{"SteadyPlayback", playing(16, 1006), false},
                      AnchorCase{"SlightlyLate", playing(15.1, 1006), false},
                      AnchorCase{"SlightlyEarly", playing(16.9, 1006), false},
                      AnchorCase{"MoreThanASecondBehind", playing(14.9, 1006), true},
                      AnchorCase{"MoreThanASecondAhead", playing(17.1, 1006), true},
                      AnchorCase{"Paused", paused(16, 1006), true},
                      AnchorCase{"RateChanged", playing(16, 1006, 1.5), true},
                      AnchorCase{"AnotherTrack", playing(16, 1006, 1.0, "t2"), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaybackAnchor, FollowsTheRateWhileExtrapolating)
{
    PlaybackAnchor anchor;
    anchor.update(playing(0, 100, 2.0));
    EXPECT_EQ(anchor.update(playing(20.5, 110, 2.0)).timestamp, 100) << "2x speed: 20 s after 10 s";
    // The anchor is still 0 at instant 100, so 20 is expected again; 12 is 8 s behind and starts a
    // new anchor.
    EXPECT_EQ(anchor.update(playing(12, 110, 2.0)).timestamp, 110);
}

TEST(PlaybackAnchor, HoldsAPausedPositionUntilItMoves)
{
    PlaybackAnchor anchor;
    anchor.update(paused(30, 100));
    EXPECT_EQ(anchor.update(paused(30, 160)).timestamp, 100);
    // A paused position is expected to stand still however much time passes; half a second of
    // drift is tolerated, the jump to 45 below is not.
    EXPECT_EQ(anchor.update(paused(30.5, 170)).timestamp, 100);
    const auto moved = anchor.update(paused(45, 180));
    EXPECT_EQ(moved.elapsed, 45);
    EXPECT_EQ(moved.timestamp, 180);
}

TEST(PlaybackAnchor, ASeekReanchorsTheNextReadingOnce)
{
    PlaybackAnchor anchor;
    anchor.update(playing(10, 1000));
    anchor.noteSeek();
    // Extrapolation gives 10.2, so 10.4 would be within tolerance without the noted seek.
    EXPECT_EQ(anchor.update(playing(10.4, 1000.2)).timestamp, 1000.2) << "even a small jump";
    // The seek is used up by now: 10.4 plus 2 s gives 12.4, and 12.2 is close enough to keep the
    // anchor.
    EXPECT_EQ(anchor.update(playing(12.2, 1002.2)).timestamp, 1000.2);
}

// Polled every 2 s, a player whose position stays at 10 s while it plays: one new anchor for the stall, then
// the same anchor (and so the same line) until the position moves again.
TEST(PlaybackAnchor, AStalledPositionReanchorsOnceNotOnEveryPoll)
{
    PlaybackAnchor anchor;
    std::vector<double> timestamps;
    for (const auto& reading : {playing(10, 1000), playing(10, 1002), playing(10, 1004), playing(10, 1006),
                                playing(10, 1008), playing(11, 1010), playing(13, 1012), playing(13, 1014),
                                playing(13, 1016)}) {
        timestamps.push_back(anchor.update(reading).timestamp);
    }
    // At 1002 the position should be 12 but is 10, hence a new anchor, which the repeats of 10
    // keep. At 1010 the move to 11 anchors again, 13 at 1012 fits that, and the second 13 at 1014
    // begins another stall.
    EXPECT_EQ(timestamps, (std::vector<double>{1000, 1002, 1002, 1002, 1002, 1010, 1010, 1014, 1014}));
}

}  // namespace
