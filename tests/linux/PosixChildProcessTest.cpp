#include "platform/linux/PosixChildProcess.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

TEST_F(PosixChildProcessTest, TheChildInheritsOnlyTheStandardDescriptors)
{
    // One opened here without close-on-exec, as a launching shell may leave them, and one at 7.
    const int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 3);
    const bool sevenWasFree = ::fcntl(7, F_GETFD) == -1;
    if (sevenWasFree) {
        ASSERT_EQ(::dup2(stray, 7), 7);
    }
    auto child = shell("echo $$; exec sleep 60");
    ::close(stray);
    if (sevenWasFree) {
        ::close(7);
    }
    ASSERT_TRUE(child);
    ASSERT_TRUE(waitFor([&] { return output.find('\n') != std::string::npos; }));
    const std::string fds = "/proc/" + output.substr(0, output.find('\n')) + "/fd";
    // Wait for the exec: until then the shell may still hold its own descriptors.
    ASSERT_TRUE(waitFor([&] {
        std::ifstream comm("/proc/" + output.substr(0, output.find('\n')) + "/comm");
        std::string name;
        return comm >> name && name == "sleep";
    }));
    std::set<std::string> open;
    for (const auto& entry : std::filesystem::directory_iterator(fds)) {
        open.insert(entry.path().filename().string());
    }
    child->terminate();
    EXPECT_EQ(open, (std::set<std::string>{"0", "1", "2"}));
    EXPECT_TRUE(waitForTermination());
}

// Bytes the process `pid` has written so far, by the kernel's count.
std::size_t bytesWritten(const std::string& pid)
{
    std::ifstream io("/proc/" + pid + "/io");
    std::string key;
    std::size_t value = 0;
    while (io >> key >> value) {
        if (key == "wchar:") {
            return value;
        }
    }
    return 0;
}

// A child writing as fast as it can is held back once the main thread falls behind: what it wrote and the
// main thread has not yet taken stays within the bound, plus what fits in the pipe and the reader's buffer.
TEST_F(PosixChildProcessTest, AFloodingChildIsSlowedToWhatTheMainThreadTakes)
{
    constexpr int lines = 6'000'000;  // about 47 MB
    constexpr std::size_t slack = 1024 * 1024;
    constexpr std::size_t limit = PosixChildProcessLauncher::outputInFlightLimit + slack;
    auto child = shell("echo $$; exec seq 1 " + std::to_string(lines));
    ASSERT_TRUE(child);
    ASSERT_TRUE(waitFor([&] { return output.find('\n') != std::string::npos; }));
    const std::string pid = output.substr(0, output.find('\n'));
    std::size_t taken = output.size();

    // Nobody drains the queue: the child must come to a halt below the limit, not write everything.
    std::size_t written = 0;
    int unchanged = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (unchanged < 25 && written <= limit && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::size_t now = bytesWritten(pid);
        unchanged = now == written ? unchanged + 1 : 0;
        written = now;
    }
    EXPECT_GT(written, PosixChildProcessLauncher::outputInFlightLimit / 2);
    EXPECT_LE(written - taken, limit);

    // Drained, everything arrives in order, and the lag never passes the limit.
    std::size_t worstLag = 0;
    int next = 1;
    std::string unfinished = output.substr(pid.size() + 1);
    bool inOrder = true;
    output.clear();
    child.reset();
    auto check = [&] {
        queue.runPending();
        taken += output.size();
        worstLag = std::max(worstLag, bytesWritten(pid) - std::min(bytesWritten(pid), taken));
        unfinished += output;
        output.clear();
        std::size_t start = 0;
        for (std::size_t end; (end = unfinished.find('\n', start)) != std::string::npos; start = end + 1) {
            inOrder &= unfinished.compare(start, end - start, std::to_string(next++)) == 0;
        }
        unfinished.erase(0, start);
        return termination.has_value();
    };
    ASSERT_TRUE(waitFor(check, std::chrono::seconds(60)));
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(next, lines + 1);
    EXPECT_TRUE(unfinished.empty());
    EXPECT_LE(worstLag, limit);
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

// Quitting must not wait for a child, nor for a descendant that keeps its output open.
TEST_F(PosixChildProcessTest, ALauncherThatGoesJoinsItsWorkersAndLeavesTheChildRunning)
{
    const auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {});
    };
    const auto before = threads();
    auto own = std::make_unique<PosixChildProcessLauncher>(queue);
    std::string said;
    auto child = own->launch("/bin/sh", {"-c", "sleep 60 & echo $$ $!; exec sleep 60", "sh"},
                             {[&](std::string_view chunk) { said += chunk; }, {}});
    ASSERT_TRUE(child);
    ASSERT_TRUE(waitFor([&] { return said.find('\n') != std::string::npos; }));
    const pid_t pid = std::stoi(said);
    const pid_t descendant = std::stoi(said.substr(said.find(' ')));

    auto gone = std::async(std::launch::async, [&] { own.reset(); });
    const bool joined = gone.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    const bool running = ::kill(pid, 0) == 0;
    ::kill(pid, SIGKILL);
    ::kill(descendant, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(joined) << "the launcher waited for its child";
    EXPECT_TRUE(running);
    EXPECT_EQ(threads(), before) << "a worker outlived the launcher";
}

TEST_F(PosixChildProcessTest, ALaunchThatCannotStartReportsNone)
{
    EXPECT_FALSE(launcher.launch("/nonexistent/perl", {"x"}, {}));
    EXPECT_FALSE(launcher.launch("/etc/hostname", {}, {}));  // not executable
    queue.runPending();
    EXPECT_EQ(queue.scheduledCount(), 0u);
}

}  // namespace
