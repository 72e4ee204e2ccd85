// Runs inside a private session bus (see mpris_session.py) with real mpv players.
#include "platform/linux/mpris/MprisMediaCommands.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace nolta;

namespace {

std::string run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            output += buffer;
        }
        ::pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) {
        output.pop_back();
    }
    return output;
}

std::set<std::string> playerNames()
{
    std::set<std::string> names;
    std::istringstream lines(run("playerctl --list-all 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            names.insert(line);
        }
    }
    return names;
}

// Polls with a generous deadline, running the GLib main context in between as the program's event loop does.
bool waitUntil(const std::function<bool()>& condition, double seconds = 30)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string track(const char* file)
{
    const char* folder = std::getenv("NOLTA_TEST_TRACKS");
    return std::string(folder ? folder : ".") + "/" + file;
}

// A real mpv with its MPRIS plugin, playing until the test ends.
class Player {
public:
    explicit Player(const std::vector<std::string>& files)
    {
        const auto before = playerNames();
        std::vector<std::string> arguments = {"mpv", "--no-config", "--script=/usr/lib/mpv-mpris/mpris.so",
                                              "--no-terminal", "--vo=null", "--ao=null", "--loop-playlist=inf",
                                              "--really-quiet"};
        arguments.insert(arguments.end(), files.begin(), files.end());
        std::vector<char*> argv;
        for (auto& a : arguments) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        EXPECT_EQ(posix_spawnp(&pid, "mpv", &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_TRUE(waitUntil([&] {
            for (const auto& n : playerNames()) {
                if (!before.contains(n)) {
                    name = n;
                }
            }
            // Playing for real: a seek during the file's start-up can be overtaken by the start itself.
            return !name.empty() && status() == "Playing" && !query("metadata mpris:trackid").empty() &&
                   position() > 0.5;
        })) << "mpv did not appear on the bus";
    }

    ~Player()
    {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        waitUntil([&] { return !playerNames().contains(name); });
    }

    std::string query(const std::string& what) const { return run("playerctl -p '" + name + "' " + what + " 2>/dev/null"); }
    std::string status() const { return query("status"); }
    std::string title() const { return query("metadata title"); }
    double position() const { return std::atof(query("position").c_str()); }

    pid_t pid = 0;
    std::string name;
};

TEST(MprisMediaCommands, WithoutPlayersSendsNothing)
{
    MprisMediaCommands commands;
    commands.send(MediaCommand::TogglePlayPause, 0);
    commands.setElapsedTime(10, 1234);
    Player player({track("t1.ogg")});
    EXPECT_EQ(player.status(), "Playing");
}

TEST(MprisMediaCommands, SeekPlayPauseNextAndPreviousMoveThePlayer)
{
    Player player({track("t1.ogg"), track("t2.ogg")});
    MprisMediaCommands commands;

    commands.setElapsedTime(42, player.pid);
    EXPECT_TRUE(waitUntil([&] { return player.position() >= 41 && player.position() < 80; }))
        << player.position();

    commands.send(MediaCommand::TogglePlayPause, player.pid);
    EXPECT_TRUE(waitUntil([&] { return player.status() == "Paused"; }));
    commands.send(MediaCommand::TogglePlayPause, player.pid);
    EXPECT_TRUE(waitUntil([&] { return player.status() == "Playing"; }));

    commands.send(MediaCommand::NextTrack, player.pid);
    EXPECT_TRUE(waitUntil([&] { return player.title() == "Second"; })) << player.title();
    commands.send(MediaCommand::PreviousTrack, player.pid);
    EXPECT_TRUE(waitUntil([&] { return player.title() == "First / Song"; })) << player.title();
}

TEST(MprisMediaCommands, ThePlayerWithThePidWinsOverTheMostRecentlyActive)
{
    Player first({track("t1.ogg")});
    Player second({track("t2.ogg"), track("t1.ogg")});
    MprisMediaCommands commands;

    commands.send(MediaCommand::TogglePlayPause, first.pid);
    EXPECT_TRUE(waitUntil([&] { return first.status() == "Paused"; }));
    EXPECT_EQ(second.status(), "Playing");
    commands.send(MediaCommand::TogglePlayPause, first.pid);  // the paused one, although the other plays
    EXPECT_TRUE(waitUntil([&] { return first.status() == "Playing"; }));
    EXPECT_EQ(second.status(), "Playing");

    commands.send(MediaCommand::PreviousTrack, first.pid);
    commands.send(MediaCommand::NextTrack, second.pid);
    EXPECT_TRUE(waitUntil([&] { return second.title() == "First / Song"; })) << second.title();
    EXPECT_EQ(first.title(), "First / Song");
}

TEST(MprisMediaCommands, AnUnknownPidMeansTheMostRecentlyActivePlayer)
{
    Player paused({track("t1.ogg")});
    paused.query("pause");
    ASSERT_TRUE(waitUntil([&] { return paused.status() == "Paused"; }));
    Player playing({track("t2.ogg")});
    MprisMediaCommands commands;

    commands.send(MediaCommand::TogglePlayPause, 999999);
    EXPECT_TRUE(waitUntil([&] { return playing.status() == "Paused"; }));
    commands.send(MediaCommand::TogglePlayPause, 0);
    EXPECT_TRUE(waitUntil([&] { return playing.status() == "Playing"; })) << "the one that changed last";
    EXPECT_EQ(paused.status(), "Paused");
}

}  // namespace
