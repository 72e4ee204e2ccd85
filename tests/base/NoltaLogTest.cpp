/*
 * Checks the log's line format, the choice of its path and what an append does to the file on
 * disk, including links, FIFOs, a folder that can't be written and a write cut short. Each test
 * works in a temporary folder of its own, removed afterwards. Most call append with a path and
 * read the file right after it returns; write finds the path itself, and its lines are read only
 * after flush().
 */
#include "NoltaLog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace nolta;
namespace fs = std::filesystem;

namespace {

// Reads in binary so that the bytes are compared as written. A file that can't be opened gives an
// empty string.
std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct NoltaLogTest : ::testing::Test {
    fs::path dir;
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/nolta-log-XXXXXX";
        dir = mkdtemp(name);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // One test takes away the right to write in the folder; without giving it back, the
        // folder's contents could not be removed.
        fs::permissions(dir, fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }
};

TEST_F(NoltaLogTest, LineIsUtcTimeOfDaySpaceMessageLineFeed)
{
    // 2024-03-01 14:03:27.9 UTC
    const Instant at = Instant::fromUnix(1709301807.9);
    // The .9 is cut off, not rounded up to 14:03:28.
    EXPECT_EQ(NoltaLog::formatLine(at, "Tap gestoppt"), "14:03:27 Tap gestoppt\n");
    EXPECT_EQ(NoltaLog::formatLine(at, ""), "14:03:27 \n");
    EXPECT_EQ(NoltaLog::formatLine(at, "a\nb – ü"), "14:03:27 a\nb – ü\n");  // nothing escaped
    EXPECT_EQ(NoltaLog::formatLine(Instant::fromUnix(0), "x"), "00:00:00 x\n");
    EXPECT_EQ(NoltaLog::formatLine(Instant::fromAbsolute(-1), "x"), "23:59:59 x\n");  // before 2001
}

TEST_F(NoltaLogTest, MissingFolderIsCreatedAndTheFirstLineIsTheWholeFile)
{
    const fs::path file = dir / "state" / "Nolta" / "Nolta.log";
    NoltaLog::append(file, "10:00:00 first\n");
    EXPECT_EQ(contents(file), "10:00:00 first\n");
    NoltaLog::append(file, "10:00:01 second\n");
    EXPECT_EQ(contents(file), "10:00:00 first\n10:00:01 second\n");
}

TEST_F(NoltaLogTest, FileIsDeletedOnlyOnceItIsLargerThanTheLimit)
{
    const fs::path file = dir / "Nolta.log";
    // The size is checked before a line is written. Six bytes bring the file exactly to the limit,
    // the next five go over it, and only the third append finds it too large and starts again.
    std::ofstream(file, std::ios::binary) << std::string(NoltaLog::maximumSize - 6, 'x');
    NoltaLog::append(file, "12345\n");  // exactly at the limit now
    EXPECT_EQ(fs::file_size(file), NoltaLog::maximumSize);
    NoltaLog::append(file, "kept\n");  // not larger before this append
    EXPECT_EQ(fs::file_size(file), NoltaLog::maximumSize + 5);
    NoltaLog::append(file, "fresh\n");
    EXPECT_EQ(contents(file), "fresh\n");
}

TEST_F(NoltaLogTest, ALinkAtTheLogsPlaceIsMovedAsideAndItsTargetLeftAlone)
{
    const fs::path other = dir / "other.txt";
    std::ofstream(other, std::ios::binary) << "someone else's\n";
    const fs::path file = dir / "Nolta.log";
    fs::create_symlink(other, file);
    NoltaLog::append(file, "10:00:00 first\n");
    // The first append has already replaced the link by a file, so this one adds its line without
    // a second notice.
    NoltaLog::append(file, "10:00:01 second\n");
    EXPECT_EQ(contents(other), "someone else's\n");
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(contents(file),
              "10:00:00 Protokoll war eine Verknüpfung, beiseitegelegt als Nolta.log.link\n10:00:00 first\n10:00:01 second\n");
    EXPECT_EQ(fs::read_symlink(dir / "Nolta.log.link"), other);
}

TEST_F(NoltaLogTest, UnwritableFolderDropsTheLineSilently)
{
    if (geteuid() == 0) {
        // root writes anywhere: make the folder's place a file instead
        std::ofstream(dir / "blocked") << "not a folder";
        EXPECT_NO_THROW(NoltaLog::append(dir / "blocked" / "Nolta" / "Nolta.log", "x\n"));
        EXPECT_FALSE(fs::exists(dir / "blocked" / "Nolta"));
        return;
    }
    // Without the write permission the folder can be entered, but nothing can be created in it.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_NO_THROW(NoltaLog::append(dir / "Nolta" / "Nolta.log", "x\n"));
    EXPECT_FALSE(fs::exists(dir / "Nolta"));
}

TEST_F(NoltaLogTest, WriteAppendsInCallOrderUnderTheStateFolder)
{
    setenv("XDG_STATE_HOME", dir.c_str(), 1);
    EXPECT_EQ(NoltaLog::defaultPath(), dir / "Nolta" / "Nolta.log");
    for (int i = 0; i < 50; ++i) {
        NoltaLog::write("line " + std::to_string(i));
    }
    NoltaLog::flush();
    std::istringstream lines(contents(dir / "Nolta" / "Nolta.log"));
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        // The first 8 characters are the time, which varies. The number in the rest shows a line
        // that is missing, doubled or out of order.
        EXPECT_EQ(line.substr(8), " line " + std::to_string(n++));
    }
    EXPECT_EQ(n, 50);

    // A relative state folder is passed over, and the path comes from the home folder instead.
    setenv("XDG_STATE_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(NoltaLog::defaultPath(), fs::path("/home/someone/.local/state/Nolta/Nolta.log"));
}

TEST_F(NoltaLogTest, APathIsFoundOnlyUnderAnAbsoluteStateFolderOrAHome)
{
    struct Case {
        const char* stateHome;
        std::optional<std::string> home;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {"/state", "/home/a", fs::path("/state/Nolta/Nolta.log")},
        {nullptr, "/home/a", fs::path("/home/a/.local/state/Nolta/Nolta.log")},
        {"relative", "/home/a", fs::path("/home/a/.local/state/Nolta/Nolta.log")},
        {"/state", std::nullopt, fs::path("/state/Nolta/Nolta.log")},
        {nullptr, std::nullopt, std::nullopt},  // no file at all, not one under the working directory
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The state folder may be a null pointer, which must not be streamed as text.
        EXPECT_EQ(NoltaLog::logPath(c.stateHome, c.home), c.expected) << (c.stateHome ? c.stateHome : "unset");
    }
}

// A FIFO at the log's place, with or without a reader: the append returns at once and writes nothing into it.
TEST_F(NoltaLogTest, AFifoAtTheLogsPlaceNeitherBlocksNorReceivesLines)
{
    const fs::path fifo = dir / "Nolta.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto appendReturns = [&] {
        // Runs on another thread so that an append that blocks becomes a failure after 10 seconds
        // instead of hanging the test.
        auto done = std::async(std::launch::async, [&] { NoltaLog::append(fifo, "10:00:00 x\n"); });
        if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
            return true;
        }
        const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets a blocked open end the test
        // Has to come before the close: the reading end must stay open until the blocked append
        // has got through.
        done.wait();
        ::close(release);
        return false;
    };
    EXPECT_TRUE(appendReturns()) << "without a reader";

    // Opened without blocking, because there is no writer yet to wait for.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(appendReturns()) << "with a reader";
    char byte;
    // Zero means no writer and a negative result means nothing to read; a positive one would be a
    // byte of the line.
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);
    struct stat status {};
    // Looks at the entry itself: the FIFO is still in its place and was not replaced by a file.
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// A write the file system cuts short (here a file size limit, as a full disk does) leaves no piece of the
// line for the next one to continue.
TEST_F(NoltaLogTest, ALineIsWrittenWholeOrNotAtAll)
{
    const fs::path file = dir / "Nolta.log";
    const std::string before = "10:00:00 first\n";
    NoltaLog::append(file, before);

    struct sigaction ignore {}, previousAction{};
    // Going over the size limit raises SIGXFSZ, which would end the process by default. Ignored,
    // it lets the write fail with an error instead.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previousAction);
    rlimit previousLimit{};
    getrlimit(RLIMIT_FSIZE, &previousLimit);
    rlimit limit = previousLimit;
    // The first line has 15 bytes, so the limit is 23. A piece left behind would be "10:00:01",
    // the 8 bytes that still fit.
    limit.rlim_cur = before.size() + 8;
    setrlimit(RLIMIT_FSIZE, &limit);
    NoltaLog::append(file, "10:00:01 this line does not fit\n");  // 8 bytes would
    NoltaLog::append(file, "10:00:02 nor this\n");                 // nothing would
    // Kept as a string and compared later, because the limit holds for the whole process and would
    // also hit test output going to a file.
    const std::string during = contents(file);
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    sigaction(SIGXFSZ, &previousAction, nullptr);

    EXPECT_EQ(during, before);
    NoltaLog::append(file, "10:00:03 room again\n");
    EXPECT_EQ(contents(file), before + "10:00:03 room again\n");
}

}  // namespace
