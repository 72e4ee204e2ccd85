/*
 * Drives a now-playing model against fake child processes and a queue whose clock moves when a
 * test advances it. A test starts the model, writes raw bytes as the child's output and reads back
 * the title, other fields or the buffer size. The first group covers launching, the two-second
 * restart and stopping; the second covers cutting output into lines and dropping bad ones. Order
 * matters: a restart comes once the queue has passed its delay, and a line takes effect once its
 * newline arrives.
 */
#include "NowPlayingFixture.h"

#include "base/Observation.h"
#include "support/FakePlatform.h"

using namespace nolta;
using namespace nolta::testing;

namespace {

using NowPlayingRelay = NowPlayingFixture;

// Every title the model shows, in order.
struct TitleLog {
    std::vector<std::string> titles;
    explicit TitleLog(const std::shared_ptr<NowPlaying>& model) : model_(model) { arm(); }

private:
    // The closures hold this, so an armed log must stay where it is: a copy would receive no
    // titles of its own.
    void arm()
    {
        // The value is thrown away; reading it inside the first closure is what registers the
        // title for tracking.
        withObservationTracking([this] { (void)model_->title(); },
                                [this] {
                                    titles.push_back(model_->title());
                                    // One tracking reports one change, so without arming again the
                                    // log would end after its first title.
                                    arm();
                                });
    }
    std::shared_ptr<NowPlaying> model_;
};

// Supervision.

TEST_F(NowPlayingRelay, StartRunsThePerlLoaderWithTheLibraryAndOnlyOnce)
{
    model->start();
    ASSERT_EQ(processes.children.size(), 1u);
    EXPECT_EQ(relay().executable, "/usr/bin/perl");
    EXPECT_EQ(relay().arguments,
              (std::vector<std::string>{(resources.path / "playback-relay.pl").string(),
                                        (resources.path / "PlaybackRelay.so").string()}));
    EXPECT_TRUE(model->isRelayRunning());
    model->start();
    EXPECT_EQ(processes.launchAttempts, 1);
}

TEST_F(NowPlayingRelay, WithoutTheScriptNothingStartsAndNothingRetries)
{
    for (const auto& relayCommand :
         {RelayCommandLine::inResourceDirectory(""), RelayCommandLine::inResourceDirectory("/nonexistent/share"),
          RelayCommandLine::inResourceDirectory(resources.path.parent_path().string())}) {
        auto bare = make(relayCommand);
        bare->start();
        EXPECT_FALSE(bare->isRelayRunning());
    }
    // The model was made before the script is removed, so the script has to be looked for at
    // start, not at construction.
    std::filesystem::remove(resources.path / "playback-relay.pl");
    model->start();
    // Thirty times the two-second restart delay, so a retry on that delay would show up in the
    // counts.
    queue.advance(60);
    EXPECT_EQ(processes.launchAttempts, 0);
    EXPECT_EQ(queue.scheduledCount(), 0u);
}

TEST_F(NowPlayingRelay, AFailedLaunchIsNotRetriedUntilTheNextStart)
{
    processes.refusesLaunch = true;
    model->start();
    EXPECT_FALSE(model->isRelayRunning());
    queue.advance(60);
    // Refused launches count as attempts too. Unlike a relay that ran and ended, a refused one
    // schedules no restart.
    EXPECT_EQ(processes.launchAttempts, 1);
    processes.refusesLaunch = false;
    model->start();
    EXPECT_TRUE(model->isRelayRunning());
}

TEST_F(NowPlayingRelay, AnEndedRelayRestartsTwoSecondsLaterWithAnEmptyBuffer)
{
    model->start();
    // The first object ends in a newline and applies; the second has none and waits in the buffer.
    relay().write(R"({"title":"Before"})" "\n" R"({"title":"Hal)");
    ASSERT_GT(model->bufferedByteCount(), 0u);
    relay().end({0, 9});

    queue.advance(1.99);
    EXPECT_EQ(processes.launchAttempts, 1);
    EXPECT_GT(model->bufferedByteCount(), 0u);  // kept until the restart
    model->start();                             // still the old process's turn: no second one
    EXPECT_EQ(processes.launchAttempts, 1);
    queue.advance(0.01);
    ASSERT_EQ(processes.launchAttempts, 2);
    EXPECT_EQ(model->bufferedByteCount(), 0u);
    EXPECT_EQ(model->title(), "Before");  // nothing is reset by the restart itself

    // Joined to the old half, the first part would read {"title":"Half"}. Alone it is not JSON and
    // is dropped.
    relay().write(R"(f"})" "\n" R"({"title":"After"})" "\n");  // the old half line is gone
    EXPECT_EQ(model->title(), "After");
}

TEST_F(NowPlayingRelay, ARelayThatEndsAtOnceIsRestartedEveryTwoSeconds)
{
    model->start();
    for (int round = 1; round <= 5; ++round) {
        ASSERT_EQ(processes.runningCount(), 1);
        relay().end();
        queue.advance(2.0);
        // Launch 1 comes from start and each round adds one, so five rounds end at 6, with no
        // growing delay between them.
        EXPECT_EQ(processes.launchAttempts, round + 1);
    }
}

TEST_F(NowPlayingRelay, StopTerminatesTheRelayAndSuppressesTheRestart)
{
    model->start();
    FakeChild& first = relay();
    model->stop();
    EXPECT_TRUE(first.terminateRequested);
    // The model lets go of the relay at the stop itself, before the process has reported its end.
    EXPECT_FALSE(model->isRelayRunning());
    first.end({0, 15});
    queue.advance(10);
    EXPECT_EQ(processes.launchAttempts, 1);
}

TEST_F(NowPlayingRelay, StopDuringTheRestartWaitStartsNothing)
{
    model->start();
    relay().end();
    queue.advance(1.0);
    // Halfway through the two-second wait, with the restart still pending.
    model->stop();
    queue.advance(10);
    EXPECT_EQ(processes.launchAttempts, 1);
    EXPECT_EQ(queue.scheduledCount(), 0u);
}

TEST_F(NowPlayingRelay, StartAfterStopRunsExactlyOneRelay)
{
    model->start();
    FakeChild& first = relay();
    first.end();
    queue.advance(1.0);
    model->stop();
    model->start();  // the pending restart of the ended process must not add a second relay
    queue.advance(10);
    // Start made launch 2. The first relay's restart, due one second after the stop, would have
    // made it 3.
    EXPECT_EQ(processes.launchAttempts, 2);
    EXPECT_EQ(processes.runningCount(), 1);

    relay().write(R"({"title":"Unfinis)");
    model->stop();
    model->start();
    FakeChild& stopped = *processes.children[1];
    stopped.write(R"(hed"})" "\n" R"({"title":"Stale"})" "\n");  // late output of a relay already let go of
    // A half line kept across the stop would give "Unfinished" here, and a handler still attached
    // would give "Stale".
    EXPECT_EQ(model->title(), "");
    relay().write(R"({"title":"Current"})" "\n");
    EXPECT_EQ(model->title(), "Current");
    stopped.end();
    queue.advance(10);
    EXPECT_EQ(processes.launchAttempts, 3);
}

TEST_F(NowPlayingRelay, CallbacksDoNothingOnceTheModelIsGone)
{
    model->start();
    FakeChild& child = relay();
    // Ended before the model goes, so that a restart is pending when the model is destroyed.
    child.end();
    model.reset();
    queue.advance(10);
    // Called directly, as late output would be; it has to return without touching the destroyed
    // model.
    child.handlers.onOutput(R"({"title":"x"})" "\n");
    EXPECT_EQ(processes.launchAttempts, 1);
}

TEST(NowPlayingInTheController, TheControllerStartsAndStopsTheRelay)
{
    FakePlatform fake;
    ResourceDirectory resources;
    fake.resourceDirectory = resources.path.string();
    auto controller = NotchController::create(fake.platform());
    controller->start();
    ASSERT_EQ(fake.processes.children.size(), 1u);
    fake.processes.last().write(R"({"title":"Song","playing":1})" "\n");
    EXPECT_EQ(controller->nowPlaying()->title(), "Song");
    controller->stop();
    EXPECT_TRUE(fake.processes.last().terminateRequested);
}

// Reading lines.

TEST_F(NowPlayingRelay, ChunksSplitAtNewlinesAndLinesApplyInOrder)
{
    model->start();
    TitleLog log(model);
    relay().write(R"({"title":"One"})" "\n" R"({"title":"Two"})" "\n" R"({"title":"Th)");
    EXPECT_EQ(log.titles, (std::vector<std::string>{"One", "Two"}));
    relay().write(R"(ree"})");
    EXPECT_EQ(log.titles.size(), 2u);  // no newline yet
    relay().write("\n");
    EXPECT_EQ(log.titles.back(), "Three");
    EXPECT_EQ(model->bufferedByteCount(), 0u);  // the chunk ended exactly at a newline

    const std::string line = R"({"title":"Byte by byte"})" "\n";
    // With one byte per write, nearly every write ends in the middle of the line, and the buffer
    // has to join them.
    for (char byte : line) {
        relay().write(std::string_view(&byte, 1));
    }
    EXPECT_EQ(model->title(), "Byte by byte");

    // The carriage return stays at the end of the line, where JSON allows it as whitespace.
    relay().write("\n\n" R"({"title":"After blank lines"})" "\r\n");
    EXPECT_EQ(model->title(), "After blank lines");
    // One, Two, Three and the two titles since; blank lines and partial chunks add no entry.
    EXPECT_EQ(log.titles.size(), 5u);
}

// Several of these hold a readable title ahead of the error, so fields may be applied only after
// the whole line has been accepted.
const char* const droppedLines[] = {
    "not json",
    R"("a bare string")",
    "42",
    "null",
    "true",
    R"([{"title":"In an array"}])",
    "{\"title\":\"\xff\xfe\"}",              // invalid UTF-8
    "{\"title\":\"\xed\xa0\x80\"}",          // an encoded surrogate
    R"({"title":"\ud800"})",                 // a lone surrogate escape
    R"({"title":"Unclosed")",
    R"({"title":"Trailing"} x)",
    R"({"title":"Two"}{"title":"Objects"})",
    "{\"title\":\"Raw\ttab\"}",
    R"({"title":"Big","duration":1e400})",
    R"({title:"Unquoted"})",
    "\x1b[31m",
};

TEST_F(NowPlayingRelay, BadLinesAreDroppedOneByOneAndLaterLinesApply)
{
    feed(R"({"title":"Good","duration":100,"pid":5})");
    for (const char* bad : droppedLines) {
        feed(bad);
        EXPECT_EQ(model->title(), "Good") << bad;
        EXPECT_EQ(model->duration(), 100) << bad;
        EXPECT_EQ(model->bufferedByteCount(), 0u) << bad;
    }
    feed(std::string(100'000, '[') + std::string(100'000, ']'));
    EXPECT_EQ(model->title(), "Good");
    feed(R"({"title":"Next","duration":50})");
    EXPECT_EQ(model->title(), "Next");
    // A line replaces the whole state: the pid of 5 is not carried over, because this line names
    // none.
    EXPECT_EQ(model->pid(), 0);
}

TEST_F(NowPlayingRelay, ALineLongerThanTheCapIsDiscardedUpToItsNewline)
{
    model->start();
    // 100 MB without a newline, in pipe-sized chunks; its end alone would read as a valid line.
    const std::string chunk(1 << 20, ' ');
    for (int i = 0; i < 100; ++i) {
        relay().write(chunk);
        ASSERT_LE(model->bufferedByteCount(), NowPlaying::maxLineBytes);
    }
    relay().write(R"({"title":"Tail of the long line"})");
    relay().write("\n");
    // The tail must not count as a line of its own; discarding lasts until the newline has passed.
    EXPECT_EQ(model->title(), "");
    relay().write(R"({"title":"Next"})" "\n");
    EXPECT_EQ(model->title(), "Next");
    EXPECT_EQ(model->bufferedByteCount(), 0u);
}

TEST_F(NowPlayingRelay, ALineOfExactlyTheCapStillApplies)
{
    model->start();
    const std::string object = R"({"title":"At the cap"})";
    // The cap counts the line without its newline: exactly maxLineBytes applies, one byte more is
    // dropped.
    for (const std::size_t length : {NowPlaying::maxLineBytes, NowPlaying::maxLineBytes + 1}) {
        // Leading spaces are legal JSON, so they set the length without changing what the line
        // says.
        std::string line(length - object.size(), ' ');
        line += object;
        relay().write(line.substr(0, line.size() / 2));  // through the buffer
        relay().write(line.substr(line.size() / 2) + "\n");
        EXPECT_EQ(model->title(), length == NowPlaying::maxLineBytes ? "At the cap" : "") << length;
        // Clears the title, or the first round's "At the cap" would still show in the second.
        feed(R"({"title":""})");
    }
}

}  // namespace
