/*
 * Checks the commands sent to the player and how they outweigh what the relay reports. A toggle or
 * seek changes the model at once, goes out through the installed channel, and opens a window of
 * 1.5 s in which the reported play state and position are held back. The fixture's tests share one
 * fake channel through MediaRemote's global slot, so it is emptied before each of them, and a test
 * that installs another must put it back.
 */
#include "NowPlayingFixture.h"

#include "Music/MediaRemote.h"
#include "support/FakeMediaCommands.h"

#include <cmath>
#include <limits>
#include <thread>

using namespace nolta;
using namespace nolta::testing;

namespace {

// The channel of this test program, installed before any test runs.
FakeMediaCommands channel;

struct InstallChannel : ::testing::Environment {
    void SetUp() override { MediaRemote::install(&channel); }
    void TearDown() override { MediaRemote::reset(); }
};
// Registered during static initialisation, so it is in place when RUN_ALL_TESTS starts. GoogleTest
// owns and deletes the object; the variable exists only to make the call happen.
[[maybe_unused]] const auto* installed = ::testing::AddGlobalTestEnvironment(new InstallChannel);

using Sent = FakeMediaCommands::Sent;
using Seek = FakeMediaCommands::Seek;

struct NowPlayingCommands : NowPlayingFixture {
    void SetUp() override
    {
        channel.clear();
        feed(R"({"title":"Song","duration":200,"elapsed":42,"playing":1,"pid":4242})");
    }
};

TEST_F(NowPlayingCommands, ToggleFreezesThePositionAndOutweighsTheRelayForTheWindow)
{
    queue.advance(3);  // now at 45 s
    model->togglePlayPause();
    EXPECT_FALSE(model->isPlaying());
    EXPECT_DOUBLE_EQ(model->elapsedAnchor(), 45);
    EXPECT_EQ(model->anchorDate(), now());
    EXPECT_DOUBLE_EQ(model->elapsed(now() + 10), 45);
    EXPECT_EQ(channel.sent(), (std::vector<Sent>{{MediaCommand::TogglePlayPause, 4242}}));

    const Instant pressed = now();
    // Still says playing, against the press, and carries a new album to show that only play state
    // and position are held back.
    const auto staleReport = [&](double elapsed) {
        return R"({"title":"Song","album":"New","duration":200,"playing":1,"pid":4242,"elapsed":)" +
               std::to_string(elapsed) + "}";
    };
    queue.advance(1.0);
    feed(staleReport(46));
    EXPECT_FALSE(model->isPlaying());
    EXPECT_DOUBLE_EQ(model->elapsedAnchor(), 45);
    EXPECT_EQ(model->anchorDate(), pressed);
    EXPECT_EQ(model->album(), "New");  // everything else still applies

    queue.advance(0.5);  // exactly at the window's end: still inside
    feed(staleReport(46.5));
    EXPECT_FALSE(model->isPlaying());

    queue.advance(0.1);  // 1.6 s after the press
    feed(staleReport(46.6));
    EXPECT_TRUE(model->isPlaying());
    EXPECT_DOUBLE_EQ(model->elapsedAnchor(), 46.6);
    EXPECT_EQ(model->anchorDate(), now());
}

TEST_F(NowPlayingCommands, ResumingContinuesFromTheFrozenPosition)
{
    model->togglePlayPause();
    queue.advance(30);
    model->togglePlayPause();
    EXPECT_TRUE(model->isPlaying());
    // 42 s at the pause plus 5 s since resuming; the 30 s in between do not count.
    EXPECT_DOUBLE_EQ(model->elapsed(now() + 5), 47);
}

TEST_F(NowPlayingCommands, ToggleTwiceRestartsTheWindowAndSendsTwice)
{
    model->togglePlayPause();
    queue.advance(1.0);
    model->togglePlayPause();
    EXPECT_TRUE(model->isPlaying());
    EXPECT_EQ(channel.sent().size(), 2u);

    queue.advance(1.0);  // 2 s after the first press, 1 s after the second
    // The first press's window would have ended at 1.5 s, so ignoring this report at 2 s shows
    // that the second press opened a new one.
    feed(R"({"title":"Song","duration":200,"elapsed":10,"playing":0})");
    EXPECT_TRUE(model->isPlaying());
    queue.advance(0.6);
    feed(R"({"title":"Song","duration":200,"elapsed":10,"playing":0})");
    EXPECT_FALSE(model->isPlaying());
}

TEST_F(NowPlayingCommands, SeekMovesTheAnchorAndSendsTheUnclampedTarget)
{
    feed(R"({"title":"Song","duration":200,"elapsed":42,"playing":0,"pid":4242})");
    model->seek(90);
    EXPECT_DOUBLE_EQ(model->elapsed(now()), 90);
    EXPECT_DOUBLE_EQ(model->elapsed(now() + 10), 90);
    EXPECT_FALSE(model->isPlaying());

    // The anchor and the command keep the raw target; only elapsed() limits it to 0 to 200 s.
    model->seek(250);
    EXPECT_DOUBLE_EQ(model->elapsedAnchor(), 250);
    EXPECT_DOUBLE_EQ(model->elapsed(now()), 200);
    model->seek(-3);
    EXPECT_DOUBLE_EQ(model->elapsed(now()), 0);
    EXPECT_EQ(channel.seeks(), (std::vector<Seek>{{90, 4242}, {250, 4242}, {-3, 4242}}));
    EXPECT_TRUE(channel.sent().empty());

    queue.advance(1.0);
    // One second after the last seek, inside its window, so both the reported 12 s and the playing
    // flag are ignored.
    feed(R"({"title":"Song","duration":200,"elapsed":12,"playing":1,"pid":4242})");
    EXPECT_DOUBLE_EQ(model->elapsedAnchor(), -3);
    EXPECT_FALSE(model->isPlaying());
}

TEST_F(NowPlayingCommands, ASeekWithoutAPositionIsIgnored)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    for (double target : {std::numeric_limits<double>::quiet_NaN(), infinity, -infinity}) {
        model->seek(target);
    }
    EXPECT_DOUBLE_EQ(model->elapsedAnchor(), 42);
    EXPECT_TRUE(channel.seeks().empty());
}

TEST_F(NowPlayingCommands, BareCommandsReachTheChannel)
{
    MediaRemote::send(MediaCommand::NextTrack, 4242);
    MediaRemote::send(MediaCommand::PreviousTrack, 0);
    EXPECT_EQ(channel.sent(), (std::vector<Sent>{{MediaCommand::NextTrack, 4242}, {MediaCommand::PreviousTrack, 0}}));
    EXPECT_EQ(model->title(), "Song");
}

TEST(MediaRemote, CommandsFromAnyThreadReachTheInstalledChannelAndNothingAfterAReset)
{
    FakeMediaCommands own;
    MediaRemote::install(&own);
    std::vector<std::thread> threads;
    for (std::int32_t pid = 1; pid <= 8; ++pid) {
        threads.emplace_back([pid] { MediaRemote::send(MediaCommand::NextTrack, pid); });
    }
    // Joining first makes the count final. The order of arrival is open, so only the number is
    // checked.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(own.sent().size(), 8u);

    MediaRemote::reset();
    EXPECT_EQ(MediaRemote::channel(), nullptr);
    MediaRemote::send(MediaCommand::TogglePlayPause, 1);
    MediaRemote::setElapsedTime(10, 1);
    EXPECT_EQ(own.sent().size(), 8u);
    EXPECT_TRUE(own.seeks().empty());

    // The environment does not reinstall the shared channel between tests, so it has to be put
    // back here. An ASSERT above would return early and skip this.
    MediaRemote::install(&channel);
    channel.clear();
    MediaRemote::setElapsedTime(10, 1);
    EXPECT_EQ(channel.seeks(), (std::vector<Seek>{{10, 1}}));
}

}  // namespace
