#include "platform/linux/PosixChildProcess.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

using namespace nolta;
using namespace nolta::testing;

namespace {

// Runs /bin/sh children and collects what they report on a main queue the test drains.
struct PosixChildProcessTest : ::testing::Test {
    ManualClock clock;
    ManualMainQueue queue{clock};
    PosixChildProcessLauncher launcher{queue};

    std::string output;
    int chunks = 0;
    std::optional<ChildTermination> termination;
    bool outputAfterTermination = false;

    std::unique_ptr<ChildProcess> shell(const std::string& script, std::vector<std::string> extra = {})
    {
        std::vector<std::string> arguments{"-c", script, "sh"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return launcher.launch("/bin/sh", arguments,
                               {[this](std::string_view chunk) {
                                    outputAfterTermination |= termination.has_value();
                                    output += chunk;
                                    ++chunks;
                                },
                                [this](ChildTermination how) { termination = how; }});
    }

    // Drains the queue until `done` holds; false after a generous deadline.
    template <class Predicate>
    bool waitFor(Predicate done, std::chrono::seconds deadline = std::chrono::seconds(20))
    {
        const auto giveUp = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            queue.runPending();
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > giveUp) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    bool waitForTermination() { return waitFor([&] { return termination.has_value(); }); }
};

TEST_F(PosixChildProcessTest, OutputArrivesInOrderAndTheExitAfterIt)
{
    // About 1.2 MB, many pipe-fulls, so the reader runs many times before the end.
    auto child = shell("i=0; while [ $i -lt 100000 ]; do echo \"line $i\"; i=$((i+1)); done; exit 3");
    ASSERT_TRUE(child);
    ASSERT_TRUE(waitForTermination());
    EXPECT_EQ(termination->exitStatus, 3);
    EXPECT_EQ(termination->signal, 0);
    EXPECT_FALSE(outputAfterTermination);

    std::string expected;
    for (int i = 0; i < 100000; ++i) {
        expected += "line " + std::to_string(i) + "\n";
    }
    EXPECT_EQ(output.size(), expected.size());
    EXPECT_TRUE(output == expected);
    EXPECT_GT(chunks, 1);
}

TEST_F(PosixChildProcessTest, ArgumentsPassVerbatimAndStandardErrorIsTheNullDevice)
{
    auto child = shell("printf '%s|' \"$@\"; readlink /proc/self/fd/2; echo lost >&2",
                       {"two words", "'quoted'", "$HOME", ""});
    ASSERT_TRUE(child);
    ASSERT_TRUE(waitForTermination());
    EXPECT_EQ(output, "two words|'quoted'|$HOME||/dev/null\n");
    EXPECT_EQ(termination->exitStatus, 0);
}

TEST_F(PosixChildProcessTest, TerminateSendsSigterm)
{
    auto child = shell("echo ready; exec sleep 60");
    ASSERT_TRUE(child);
    ASSERT_TRUE(waitFor([&] { return output == "ready\n"; }));
    child->terminate();
    ASSERT_TRUE(waitForTermination());
    EXPECT_EQ(termination->signal, SIGTERM);
}

TEST_F(PosixChildProcessTest, AChildCanCatchTheTerminationAndEndPolitely)
{
    // Even when this program ignores SIGTERM, the child starts with the default actions and can trap it.
    struct sigaction ignore {}, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTERM, &ignore, &previous);
    auto child = shell("trap 'echo bye; exit 0' TERM; echo ready; while :; do sleep 0.05; done");
    sigaction(SIGTERM, &previous, nullptr);
    ASSERT_TRUE(child);
    ASSERT_TRUE(waitFor([&] { return output == "ready\n"; }));
    child->terminate();
    ASSERT_TRUE(waitForTermination());
    EXPECT_EQ(output, "ready\nbye\n");
    EXPECT_EQ(termination->exitStatus, 0);
}

TEST_F(PosixChildProcessTest, ADroppedHandleStillReportsAndTerminateAfterTheEndIsHarmless)
{
    auto child = shell("echo done");
    ASSERT_TRUE(child);
    ASSERT_TRUE(waitForTermination());
    child->terminate();  // the pid is reaped; nothing may be signalled
    child.reset();

    termination.reset();
    output.clear();
    shell("sleep 0.1; echo late");  // the handle is dropped at once
    ASSERT_TRUE(waitForTermination());
    EXPECT_EQ(output, "late\n");
}

TEST_F(PosixChildProcessTest, ALaunchThatCannotStartReportsNone)
{
    EXPECT_FALSE(launcher.launch("/nonexistent/perl", {"x"}, {}));
    EXPECT_FALSE(launcher.launch("/etc/hostname", {}, {}));  // not executable
    queue.runPending();
    EXPECT_EQ(queue.scheduledCount(), 0u);
}

}  // namespace
