// Runs inside a private session bus (see mpris_session.py) with real mpv players.
#include "base/Observation.h"
#include "platform/linux/mpris/MprisApplications.h"
#include "platform/linux/mpris/MprisClientThread.h"
#include "platform/linux/mpris/MprisMediaCommands.h"
#include "support/ManualClock.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Handed to posix_spawnp, so children see the current environment, including a bus address that
// Bus has set.
extern char** environ;

using namespace nolta;

namespace {

// Runs the command through the shell and returns its standard output without trailing newlines and
// spaces. The exit status is ignored: a command that fails silently, or a pipe that cannot be
// opened, gives an empty string.
std::string run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        // A line longer than the buffer arrives in several pieces, which the appending joins
        // again.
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

// Asks playerctl afresh on each call. Without a reachable bus the output is empty, and so is the
// set.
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
        // FALSE means do not block: this handles what is ready now and returns, so the condition
        // sees its effects.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (condition()) {
            return true;
        }
        // Tested after the condition, which therefore runs at least once and still counts if it
        // came true during the last sleep.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Falls back to the current directory when the variable is not set.
std::string track(const char* file)
{
    const char* folder = std::getenv("NOLTA_TEST_TRACKS");
    return std::string(folder ? folder : ".") + "/" + file;
}

// Starts `arguments` with its standard streams on /dev/null.
pid_t spawn(std::vector<std::string> arguments)
{
    // The pointers lead into the strings of `arguments`, which is this function's own copy and
    // must not change before the spawn. The list has to end with a null pointer.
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
    pid_t pid = 0;
    // The p variant searches PATH, so callers can give bare program names.
    EXPECT_EQ(posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Asks the process to stop and blocks until it has, which also reaps it so that no zombie is left.
void end(pid_t pid)
{
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// A real mpv with its MPRIS plugin, playing until the test ends.
class Player {
public:
    // Starts mpv and returns once it is listed on the bus and its position advances. The name is
    // found by comparing the listings before and after, so several players can run side by side.
    // Two Players must therefore be started one after the other, as the constructor's wait
    // ensures.
    explicit Player(const std::vector<std::string>& files)
    {
        const auto before = playerNames();
        // Null outputs let it run without a screen or sound device, and the endless playlist keeps
        // it from finishing during a slow test.
        std::vector<std::string> arguments = {"mpv", "--no-config", "--script=/usr/lib/mpv-mpris/mpris.so",
                                              "--no-terminal", "--vo=null", "--ao=null", "--loop-playlist=inf",
                                              "--really-quiet"};
        arguments.insert(arguments.end(), files.begin(), files.end());
        pid = spawn(arguments);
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
        end(pid);
        // Waits for the name to leave the bus. If it lingered, the next Player would count it as
        // an earlier one and could miss its own.
        waitUntil([&] { return !playerNames().contains(name); });
    }

    std::string query(const std::string& what) const { return run("playerctl -p '" + name + "' " + what + " 2>/dev/null"); }
    std::string status() const { return query("status"); }
    std::string title() const { return query("metadata title"); }
    // In seconds. A failed query is an empty string, which atof turns into 0, so waits for a
    // larger position simply go on.
    double position() const { return std::atof(query("position").c_str()); }

    pid_t pid = 0;
    std::string name;
};

// A player that owns an MPRIS name and never answers a call.
class HungPlayer {
public:
    // Waits on the list of names alone, because the player would not answer a status query as
    // Player makes it.
    explicit HungPlayer(const std::string& instance)
    {
        pid = spawn({"python3", NOLTA_HUNG_PLAYER, instance});
        EXPECT_TRUE(waitUntil([&] { return playerNames().contains(instance); })) << "no " << instance;
    }
    ~HungPlayer() { end(pid); }

    pid_t pid = 0;
};

// Far below the 25 s a call to a hung player waits, and generous for a loaded machine.
constexpr double notHeldUp = 3.0;

TEST(MprisMediaCommands, WithoutPlayersSendsNothing)
{
    MprisMediaCommands commands;
    commands.send(MediaCommand::TogglePlayPause, 0);
    commands.setElapsedTime(10, 1234);
    // Started after the commands, so a toggle that was kept back for a later player would show up
    // here as a pause.
    Player player({track("t1.ogg")});
    EXPECT_EQ(player.status(), "Playing");
}

TEST(MprisMediaCommands, SeekPlayPauseNextAndPreviousMoveThePlayer)
{
    Player player({track("t1.ogg"), track("t2.ogg")});
    MprisMediaCommands commands;

    commands.setElapsedTime(42, player.pid);
    // The player keeps running while it is polled, so the range starts just under the target of 42
    // and leaves ample room above it.
    EXPECT_TRUE(waitUntil([&] { return player.position() >= 41 && player.position() < 80; }))
        << player.position();

    commands.send(MediaCommand::TogglePlayPause, player.pid);
    // Commands take effect asynchronously. Waiting for each state keeps the next toggle from
    // acting on an old one.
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
    // Back from the looping playlist's only track loads it anew; mpv names it by its file until it has read
    // its tags again.
    EXPECT_TRUE(waitUntil([&] { return first.title() == "First / Song"; })) << first.title();
}

TEST(MprisMediaCommands, AnUnknownPidMeansTheMostRecentlyActivePlayer)
{
    Player paused({track("t1.ogg")});
    // Paused through playerctl before the other player starts, so the other has the most recent
    // activity.
    paused.query("pause");
    ASSERT_TRUE(waitUntil([&] { return paused.status() == "Paused"; }));
    Player playing({track("t2.ogg")});
    MprisMediaCommands commands;

    // No player has this pid, so the choice falls back to recent activity, just as for pid 0
    // below.
    commands.send(MediaCommand::TogglePlayPause, 999999);
    EXPECT_TRUE(waitUntil([&] { return playing.status() == "Paused"; }));
    // Both players are paused now, so the status cannot decide. Only the order of the last changes
    // points to `playing`.
    commands.send(MediaCommand::TogglePlayPause, 0);
    EXPECT_TRUE(waitUntil([&] { return playing.status() == "Playing"; })) << "the one that changed last";
    EXPECT_EQ(paused.status(), "Paused");
}

TEST(MprisMediaCommands, HungPlayersHoldUpNoCommandToAnother)
{
    // One hung player is there before the commands object and one appears after it, so neither
    // finding existing players nor noticing new ones may wait for an answer.
    HungPlayer before("hung1");
    Player player({track("t1.ogg")});
    MprisMediaCommands commands;
    HungPlayer appearing("hung2");

    commands.send(MediaCommand::TogglePlayPause, before.pid);  // to a player that never answers
    commands.setElapsedTime(5, appearing.pid);
    commands.send(MediaCommand::TogglePlayPause, player.pid);
    // Both commands to hung players were sent first. If calls were made one after another, this
    // toggle would wait behind them well past the limit.
    EXPECT_TRUE(waitUntil([&] { return player.status() == "Paused"; }, notHeldUp));
    commands.send(MediaCommand::TogglePlayPause, player.pid);
    EXPECT_TRUE(waitUntil([&] { return player.status() == "Playing"; }, notHeldUp));
}

// A bus of its own, which the test ends and starts again at the same address.
class Bus {
public:
    Bus()
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char folder[] = "/tmp/nolta-bus-XXXXXX";
        folder_ = ::mkdtemp(folder);
        address_ = "unix:path=" + folder_ + "/bus";
        const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        previous_ = previous ? previous : "";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        // The address must be in the environment by now, as the probe in start() finds the bus
        // through it.
        start();
    }
    ~Bus()
    {
        // The daemon has to be gone before its socket folder is removed and the old address comes
        // back.
        stop();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", previous_.c_str(), 1);
        std::filesystem::remove_all(folder_);
    }

    void start()
    {
        // With --nofork the daemon remains the spawned child, so pid_ is the process to end. The
        // fixed address lets a restarted bus be found where the old one was.
        pid_ = spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address_});
        // A successful GetId reply is printed with the word "string"; until the daemon answers,
        // the output is empty.
        EXPECT_TRUE(waitUntil([] { return run("dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                                              "/org/freedesktop/DBus org.freedesktop.DBus.GetId 2>/dev/null")
                                              .find("string") != std::string::npos; }));
    }
    void stop()
    {
        if (pid_) {
            end(pid_);
            // Zero marks the bus as stopped, so the destructor can call stop() again after a test
            // has done so.
            pid_ = 0;
        }
    }

private:
    std::string folder_;
    std::string address_;
    std::string previous_;
    pid_t pid_ = 0;
};

TEST(MprisMediaCommands, TheBusIsPickedUpAgainWhenItReturns)
{
    // Declared first, so it is set up before the commands and players look for a bus and is
    // destroyed after them.
    Bus bus;
    MprisMediaCommands commands;
    {
        Player player({track("t1.ogg")});
        commands.send(MediaCommand::TogglePlayPause, player.pid);
        EXPECT_TRUE(waitUntil([&] { return player.status() == "Paused"; }));
        bus.stop();  // the player goes with its bus
    }
    commands.send(MediaCommand::TogglePlayPause, 0);  // no bus: dropped

    bus.start();
    Player player({track("t2.ogg")});
    EXPECT_TRUE(waitUntil([&] {
        commands.setElapsedTime(60, player.pid);  // again until the client is back: a seek can repeat
        return player.position() >= 59;
    })) << player.position();
}

}  // namespace

// The players as the music panel sees them: applications by process id, and their cover addresses.
namespace nolta_applications {

using nolta::testing::ManualClock;
using nolta::testing::ManualMainQueue;

TEST(MprisApplications, APlayersPidNamesItsDesktopEntryItsIconAndItsCoverAddress)
{
    Player player({track("t1.ogg")});
    ManualClock clock;
    ManualMainQueue queue{clock};
    MprisApplications applications(std::make_shared<MprisClientThread>(), queue);

    // Asked now, known once the player has answered on the client's thread; a reader learns of it.
    int changes = 0;
    // The first function reads the value and so registers interest in it; the second runs when
    // that value changes. This first read also starts the lookup.
    withObservationTracking([&] { (void)applications.application(player.pid); }, [&] { ++changes; });
    std::optional<RunningApplication> found;
    EXPECT_TRUE(waitUntil([&] {
        // Answers reach the test through this queue, which runs nothing by itself. Without this
        // call the wait would time out.
        queue.runPending();
        found = applications.application(player.pid);
        return found.has_value();
    }));
    // However many polls it took, the reader is told once.
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(found);
    // mpv's own desktop file names its icon.
    EXPECT_EQ(found->bundleID, "mpv");
    EXPECT_EQ(found->iconName, "mpv");

    // The sidecar cover mpv publishes, found by bundle id; Spotify does not run here.
    const auto address = applications.artworkAddress("mpv");
    ASSERT_TRUE(address);
    EXPECT_TRUE(address->starts_with("file://") && address->ends_with("/cover.png")) << *address;
    EXPECT_FALSE(applications.artworkAddress("com.spotify.client"));

    // A process that is no player.
    const std::int32_t stranger = ::getpid();
    EXPECT_FALSE(applications.application(stranger));
    // Absence can only be shown by waiting, so this spends the full second and expects the wait to
    // fail.
    EXPECT_FALSE(waitUntil(
        [&] {
            queue.runPending();
            return applications.application(stranger).has_value();
        },
        1.0));
}

TEST(MprisApplications, SpotifysDesktopEntriesGiveItsBundleIdAndOthersTheirOwn)
{
    // Both Spotify spellings lead to one bundle id, the second differing just in its capital C.
    // Other entries, even an empty one, pass through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"spotify", "com.spotify.client"},
        {"com.spotify.Client", "com.spotify.client"},
        {"mpv", "mpv"},
        {"org.gnome.Rhythmbox3", "org.gnome.Rhythmbox3"},
        {"", ""},
    };
    for (const auto& [entry, bundle] : cases) {
        EXPECT_EQ(MprisApplications::bundleIDForDesktopEntry(entry), bundle) << entry;
    }
    EXPECT_EQ(MprisApplications::iconOfDesktopEntry("mpv"), "mpv");
    EXPECT_EQ(MprisApplications::iconOfDesktopEntry("no-such-player-anywhere"), "");
    // An entry name with a path in it yields no icon, although "mpv" alone does.
    EXPECT_EQ(MprisApplications::iconOfDesktopEntry("../mpv"), "");
}

}  // namespace nolta_applications
