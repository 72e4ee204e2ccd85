/*
 * Checks how GNOME's settings program is found on a search path and how its camera page is opened.
 * Each test has its own temporary folder, where shell scripts take the program's place; opening
 * one starts a real child process, which leaves its arguments in a file the test waits for. The
 * search path is handed to the constructor, so the tests need not change the environment's own.
 */
#include "platform/linux/DesktopCameraPrivacySettings.h"
#include "platform/linux/PosixChildProcess.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace nolta;
namespace fs = std::filesystem;

namespace {

struct DesktopCameraPrivacySettingsTest : ::testing::Test {
    nolta::testing::ManualClock clock;
    nolta::testing::ManualMainQueue queue{clock};
    PosixChildProcessLauncher processes{queue};
    fs::path folder;

    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so it needs a writable string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "nolta-settings-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder); }

    // A stand-in for GNOME's settings that writes down how it was called.
    fs::path installSettings(const fs::path& where, mode_t mode = 0755)
    {
        fs::create_directories(where);
        const auto program = where / "gnome-control-center";
        // The script fills "called.part" and then renames it, so waitForCall, which polls for
        // "called", cannot find a file that is still empty.
        std::ofstream(program) << "#!/bin/sh\necho \"$@\" > '" << (folder / "called").string() << ".part'\nmv '"
                               << (folder / "called").string() << ".part' '" << (folder / "called").string()
                               << "'\n";
        ::chmod(program.c_str(), mode);
        return program;
    }

    // After ten seconds without a call the file cannot be read and the result is empty, so the
    // test fails on the comparison instead of hanging.
    std::string waitForCall()
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(folder / "called") && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(folder / "called");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(DesktopCameraPrivacySettingsTest, OpensGnomesCameraPageFoundOnThePath)
{
    const auto program = installSettings(folder / "bin");
    // A relative entry and a folder that does not exist come first; the search must pass over
    // both.
    const std::string path = "relative/bin:" + (folder / "empty").string() + ":" + (folder / "bin").string();
    DesktopCameraPrivacySettings settings(processes, path);
    EXPECT_EQ(settings.settingsProgram(), program.string());
    settings.open();
    EXPECT_EQ(waitForCall(), "camera\n");
}

TEST_F(DesktopCameraPrivacySettingsTest, WithoutGnomesSettingsNothingOpens)
{
    struct Case {
        const char* name;
        std::string path;
    };
    installSettings(folder / "notExecutable", 0644);
    // Folders normally carry the execute bit too, so a check of that permission alone would accept
    // this one.
    fs::create_directories(folder / "aFolder" / "gnome-control-center");
    // This program could be run; it is refused only because the entry leading to it is relative.
    installSettings(folder / "relative");
    const Case cases[] = {
        {"empty path", ""},
        {"not executable", (folder / "notExecutable").string()},
        {"a folder of that name", (folder / "aFolder").string()},
        {"only a relative entry", fs::relative(folder / "relative").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopCameraPrivacySettings settings(processes, c.path);
        EXPECT_EQ(settings.settingsProgram(), std::nullopt);
        settings.open();  // must simply do nothing
    }
}

}  // namespace
