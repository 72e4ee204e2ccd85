/*
 * Checks what the model does when the user toggles playback, seeks or skips. Toggle and seek
 * change the local state at once and send a command with the current pid to the channel; for 1.5 s
 * afterwards the relay's play state and position are ignored, since they may describe the time
 * before the command. Each test starts from a track playing at 42 s of 200 and moves the manual
 * clock to place relay lines inside or after that window.
 */
#include "NowPlayingFixture.h"

#include "support/FakeMediaCommands.h"

#include <cmath>
#include <limits>

using namespace nolta;
using namespace nolta::testing;

namespace {

using Sent = FakeMediaCommands::Sent;
using Seek = FakeMediaCommands::Seek;

struct NowPlayingCommands : NowPlayingFixture {
    FakeMediaCommands& channel = ports.commands;  // the model's

    void SetUp() override
    {
        channel.clear();
        // The first feed also starts the model. The line has no timestamp, so the position is
        // anchored at the current time of the manual clock.
        feed(R"({"title":"Song","duration":200,"elapsed":42,"playing":1,"pid":4242})");
    }
};

TEST_F(NowPlayingCommands, ToggleFreezesThePositionAndOutweighsTheRelayForTheWindow)
{
    queue.advance(3);  // now at 45 s
    model->togglePlayPause();
    EXPECT_FALSE(model->isPlaying());
    // The toggle stores the extrapolated position, 42 + 3 = 45, as the new anchor; a paused track
    // then stays there.
    EXPECT_DOUBLE_EQ(model->elapsedAnchor(), 45);
    EXPECT_EQ(model->anchorDate(), now());
    EXPECT_DOUBLE_EQ(model->elapsed(now() + 10), 45);
    EXPECT_EQ(channel.sent(), (std::vector<Sent>{{MediaCommand::TogglePlayPause, 4242}}));

    const Instant pressed = now();
    // A line as the relay might send it before it has noticed the pause: still playing, with the
    // position moving on. The new album shows which fields get through.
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
    // The 30 s of pause do not count: 42 at the resume plus 5 gives 47.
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
    // The first press alone would have opened the window until 1.5 s. The second, at 1 s, moves
    // its end to 2.5 s, so this line at 2 s is ignored and the one at 2.6 s counts.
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

    // Out-of-range targets are stored and sent as given; the limits of 0 and 200 apply when the
    // position is read.
    model->seek(250);
    EXPECT_DOUBLE_EQ(model->elapsedAnchor(), 250);
    EXPECT_DOUBLE_EQ(model->elapsed(now()), 200);
    model->seek(-3);
    EXPECT_DOUBLE_EQ(model->elapsed(now()), 0);
    EXPECT_EQ(channel.seeks(), (std::vector<Seek>{{90, 4242}, {250, 4242}, {-3, 4242}}));
    EXPECT_TRUE(channel.sent().empty());

    queue.advance(1.0);
    // A seek opens the same window as a toggle, so neither position nor play state of this line is
    // taken.
    feed(R"({"title":"Song","duration":200,"elapsed":12,"playing":1,"pid":4242})");
    EXPECT_DOUBLE_EQ(model->elapsedAnchor(), -3);
    EXPECT_FALSE(model->isPlaying());
}

TEST_F(NowPlayingCommands, ASeekWithoutAPositionIsIgnored)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Such a target neither moves the anchor nor reaches the channel.
    for (double target : {std::numeric_limits<double>::quiet_NaN(), infinity, -infinity}) {
        model->seek(target);
    }
    EXPECT_DOUBLE_EQ(model->elapsedAnchor(), 42);
    EXPECT_TRUE(channel.seeks().empty());
}

TEST_F(NowPlayingCommands, BareCommandsReachTheChannel)
{
    model->send(MediaCommand::NextTrack);
    // Commands carry the pid of the latest line, so the next one goes out with 0.
    feed(R"({"title":"Song","duration":200,"elapsed":42,"playing":1,"pid":0})");
    model->send(MediaCommand::PreviousTrack);
    EXPECT_EQ(channel.sent(), (std::vector<Sent>{{MediaCommand::NextTrack, 4242}, {MediaCommand::PreviousTrack, 0}}));
    EXPECT_EQ(model->title(), "Song");
}

// Commands go to the channel the model's platform gave it, never to another model's.
TEST_F(NowPlayingCommands, EachModelSendsOnlyToItsOwnChannel)
{
    FakeNowPlayingPorts otherPorts;
    // Shares clock, queue, launcher and codec with the fixture's model but has its own ports. It
    // has received no line, so its commands carry pid 0.
    auto other = std::make_shared<NowPlaying>(otherPorts.platform(clock, queue, processes, images));
    other->togglePlayPause();
    other->seek(10);
    model->send(MediaCommand::NextTrack);
    EXPECT_EQ(otherPorts.commands.sent(), (std::vector<Sent>{{MediaCommand::TogglePlayPause, 0}}));
    EXPECT_EQ(otherPorts.commands.seeks(), (std::vector<Seek>{{10, 0}}));
    EXPECT_EQ(channel.sent(), (std::vector<Sent>{{MediaCommand::NextTrack, 4242}}));
    EXPECT_TRUE(channel.seeks().empty());
}

}  // namespace
