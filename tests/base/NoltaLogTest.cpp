#include "NoltaLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace nolta;
namespace fs = std::filesystem;

namespace {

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
        char name[] = "/tmp/nolta-log-XXXXXX";
        dir = mkdtemp(name);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }
};

TEST_F(NoltaLogTest, LineIsUtcTimeOfDaySpaceMessageLineFeed)
{
    // 2024-03-01 14:03:27.9 UTC
    const Instant at = Instant::fromUnix(1709301807.9);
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
    std::ofstream(file, std::ios::binary) << std::string(NoltaLog::maximumSize - 6, 'x');
    NoltaLog::append(file, "12345\n");  // exactly at the limit now
    EXPECT_EQ(fs::file_size(file), NoltaLog::maximumSize);
    NoltaLog::append(file, "kept\n");  // not larger before this append
    EXPECT_EQ(fs::file_size(file), NoltaLog::maximumSize + 5);
    NoltaLog::append(file, "fresh\n");
    EXPECT_EQ(contents(file), "fresh\n");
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
        EXPECT_EQ(line.substr(8), " line " + std::to_string(n++));
    }
    EXPECT_EQ(n, 50);

    setenv("XDG_STATE_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(NoltaLog::defaultPath(), fs::path("/home/someone/.local/state/Nolta/Nolta.log"));
}

}  // namespace
